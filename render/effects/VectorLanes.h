#pragma once

#include <cstdint>

// What the processor runs, asked once, for the kernels that choose their
// width at run time; and GCC's vector types that the kernels are written over, one set for
// every lane count the SSE2, AVX2 and AVX-512 kernels use, and the type of
// the same lane count with other elements. Operators on them work lane by
// lane, each lane rounding as the scalar code does.
namespace lanes {

inline bool processorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

inline bool processorHasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

typedef float Float2 __attribute__((vector_size(8)));
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef int32_t Int8 __attribute__((vector_size(32)));

// The floats of as many lanes as a vector of doubles.
template <typename V>
struct FloatsOf;
template <>
struct FloatsOf<Double2>
{
    typedef Float2 type;
};
template <>
struct FloatsOf<Double4>
{
    typedef Float4 type;
};
template <>
struct FloatsOf<Double8>
{
    typedef Float8 type;
};

// The comparison masks (integers) of as many lanes as a vector of floats.
template <typename V>
struct MaskOf;
template <>
struct MaskOf<Float4>
{
    typedef Int4 type;
};
template <>
struct MaskOf<Float8>
{
    typedef Int8 type;
};

} // namespace lanes
