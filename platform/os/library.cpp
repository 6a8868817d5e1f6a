#include "platform/os/library.h"

#include <dlfcn.h>

namespace os {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& absolutePath) {
  Close();
  if (absolutePath.empty() || absolutePath.front() != '/') {
    error_ = "not an absolute path: " + absolutePath;
    return false;
  }
  handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "cannot load " + absolutePath;
    return false;
  }
  error_.clear();
  return true;
}

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace os
