// Which vector instructions the conversion from Windows-1252 to UTF-8
// (text.h) may use.
#ifndef ZUBO_PLATFORM_RT_CP1252_VECTORS_H_
#define ZUBO_PLATFORM_RT_CP1252_VECTORS_H_

namespace rt {

// The widest vector instructions the conversion uses: the processor's own,
// at most the one given here (all by default). Every path gives the same
// result; tests narrow it to check each on a processor that has them all.
enum class Cp1252Vectors { kNone, kSsse3, kAvx512 };
void LimitCp1252Vectors(Cp1252Vectors widest);

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_CP1252_VECTORS_H_
