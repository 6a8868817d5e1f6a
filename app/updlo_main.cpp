// updlo: wiring only.
#include "updater/updlo.h"

int main(int argc, char** argv) { return updater::Run(argc, argv); }
