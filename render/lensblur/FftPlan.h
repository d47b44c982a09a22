#pragma once

#include "base/core/IntRect.h"
#include "base/core/SingleChannelImage.h"

#include <cstdint>
#include <memory>

// One block's worth of FFT storage: a real image of fftWidth x fftHeight
// floats laid out with rows of 2 (fftWidth / 2 + 1) floats, so the forward
// transform can write its half spectrum (fftHeight x (fftWidth / 2 + 1)
// complex values, row-major) in place. Image coordinates: element (r, c)
// holds pixel (block.left + c, block.top + r). Padding columns and rows
// beyond the block are kept at zero by the loaders, because one NaN there
// would spoil the whole transform.
class FftBuffer
{
public:
    FftBuffer(const IntRect& block, int fftWidth, int fftHeight);
    ~FftBuffer();
    FftBuffer(const FftBuffer&) = delete;
    FftBuffer& operator=(const FftBuffer&) = delete;

    const IntRect& block() const { return m_block; }
    // Reuses the storage for another block of the same FFT size.
    void setBlock(const IntRect& block) { m_block = block; }
    int fftWidth() const { return m_fftWidth; }
    int fftHeight() const { return m_fftHeight; }
    // Row length in floats (2 (fftWidth / 2 + 1)).
    int stride() const { return m_stride; }
    // Complex values per spectrum row.
    int complexWidth() const { return m_stride / 2; }
    float* data() const { return m_data; }
    float* row(int r) const { return m_data + std::ptrdiff_t(r) * m_stride; }
    size_t byteCount() const { return size_t(m_stride) * size_t(m_fftHeight) * sizeof(float); }

    void clear();
    // Zero, then the overlap of source and the block.
    void load(const SingleChannelImage<float>& source);
    // A kernel image over the block in wrap-around layout (centre at
    // element (0, 0)): columns and rows of the upper half of the block are
    // negative offsets and go to the end of the (possibly larger) FFT
    // extent, so the layout survives the size rounding.
    void loadWrapped(const SingleChannelImage<float>& kernel);
    // Copies the spectrum of another buffer of the same geometry.
    void copyFrom(const FftBuffer& other);

private:
    IntRect m_block;
    int m_fftWidth = 0;
    int m_fftHeight = 0;
    int m_stride = 0;
    float* m_data = nullptr;
};

// The FFT of one block size. Plans are made once per size and kept for the
// process (making one is the slow, non-thread-safe part of FFTW); executing
// them on different buffers from many threads at once is safe.
class FftPlan
{
public:
    FftPlan();
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    // Block rectangle (any size), the part of it the caller keeps and the
    // kernel extent. The transform runs over the block's size rounded up to
    // a size of small prime factors.
    void create(const IntRect& blockRect, const IntRect& validRect, const int kernelExtent[2]);
    void create(const IntRect& blockRect, const IntRect& validRect, int extentX, int extentY);
    void reset();

    std::unique_ptr<FftBuffer> makeBuffer() const;

    // In place; buffers must come from makeBuffer (same geometry).
    void forward(FftBuffer& buffer) const;
    // In place; with scale the result is multiplied by 1 / (W H), so that
    // backward(forward(x)) == x. Callers that scale in their own pass skip it.
    void backward(FftBuffer& buffer, bool scale = true) const;
    // 1 / (fftWidth fftHeight).
    float inverseScale() const { return m_inverseScale; }

    const IntRect& blockRect() const { return m_blockRect; }
    const IntRect& validRect() const { return m_validRect; }
    int fftWidth() const { return m_fftWidth; }
    int fftHeight() const { return m_fftHeight; }
    const int* kernelExtent() const { return m_kernelExtent; }
    bool isValid() const { return m_forward != nullptr; }

private:
    IntRect m_blockRect;
    int m_kernelExtent[2] = {0, 0};
    IntRect m_validRect;
    int m_fftWidth = 0;
    int m_fftHeight = 0;
    float m_inverseScale = 1.0f;
    void* m_forward = nullptr;  // fftwf_plan, owned by the plan cache
    void* m_backward = nullptr; // fftwf_plan, owned by the plan cache
};

// Element-wise complex product of two spectra; out may be a or b.
void multiplySpectra(const FftBuffer& a, const FftBuffer& b, FftBuffer& out);

// rect grown by the margins, then right and bottom moved out until the
// width and height are multiples of 16.
IntRect fftBlockRect(const IntRect& rect, int marginX, int marginY);
inline IntRect fftBlockRect(const IntRect& rect, int margin)
{
    return fftBlockRect(rect, margin, margin);
}

// Fills the pixels of image outside innerRect by reflection (edge pixel
// repeated), up to the inner extent.
void mirrorPadOutside(SingleChannelImage<float>& image, const IntRect& innerRect);

// Smallest n' >= n of the form 2^a 3^b 5^c 7^d (n' = 1 for n < 1).
int fftGoodSize(int n);

// Transforms run since start-up (forward and backward, every thread);
// benchmarks read it.
uint64_t fftTransformCount();
