/*
 * Runs in-place 2D real FFTs over image blocks, with one cached pair of FFTW plans per size.
 * FftPlan::create picks the size and borrows the pair, and makeBuffer gives storage to match. A
 * buffer is filled by a loader, taken through forward, combined by multiplySpectra and brought
 * back by backward. Only the plan lookup takes the lock, so threads can transform at the same time
 * as long as each works on its own buffer. fftBlockRect and mirrorPadOutside deal with the margins
 * around a block.
 */
#include "render/lensblur/FftPlan.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace {

std::atomic<uint64_t> g_transformCount{0};

struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

// FFTW's planner keeps global state and must not run on two threads at
// once; this is the one lock of the lens blur, and it is held only while a
// plan for a size not seen before is made. Plans live for the process.
std::mutex g_plannerLock;

// Destroys the plans at exit, after the last render.
struct PlanCache
{
    std::map<std::pair<int, int>, PlanPair> plans;
    ~PlanCache()
    {
        // The plans must go before fftwf_cleanup, which leaves any plan still in existence
        // undefined.
        for (auto& entry : plans) {
            fftwf_destroy_plan(entry.second.forward);
            fftwf_destroy_plan(entry.second.backward);
        }
        fftwf_cleanup();
    }
};

std::map<std::pair<int, int>, PlanPair>& planCache()
{
    static PlanCache cache;
    return cache.plans;
}

// The lookup is under the lock as well, because another thread may be inserting into the map. The
// handles are returned by value and stay good after unlocking, since entries are not erased before
// exit.
PlanPair plansFor(int width, int height)
{
    std::lock_guard<std::mutex> guard(g_plannerLock);
    auto& cache = planCache();
    const auto key = std::make_pair(width, height);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const int stride = 2 * (width / 2 + 1);
    float* scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(stride) * size_t(height)));
    if (!scratch)
        throw std::bad_alloc();
    // Both plans are made in place on fftwf_malloc memory, because FFTW lets a plan run on other
    // arrays only if they have the same in-place layout and alignment; FftBuffer allocates the
    // same way. FFTW takes the slowest-varying dimension first, hence height before width.
    PlanPair p;
    // FFTW_ESTIMATE: deterministic plans, made without timing runs, and the
    // scratch array is not touched.
    p.forward = fftwf_plan_dft_r2c_2d(height, width, scratch, reinterpret_cast<fftwf_complex*>(scratch), FFTW_ESTIMATE);
    p.backward =
        fftwf_plan_dft_c2r_2d(height, width, reinterpret_cast<fftwf_complex*>(scratch), scratch, FFTW_ESTIMATE);
    fftwf_free(scratch);
    if (!p.forward || !p.backward)
        throw std::bad_alloc();
    cache.emplace(key, p);
    return p;
}

// Needs n >= 1, as 0 divides evenly for ever and the loop would not end. 70 reduces to 1 and
// passes; 22 leaves 11 and fails.
bool isSmooth(int n)
{
    for (int f : {2, 3, 5, 7})
        while (n % f == 0)
            n /= f;
    return n == 1;
}

} // namespace

int fftGoodSize(int n)
{
    if (n < 1)
        return 1;
    // Ends at the next power of two at the latest: 11 gives 12, 17 gives 18.
    while (!isSmooth(n))
        ++n;
    return n;
}

uint64_t fftTransformCount()
{
    return g_transformCount.load();
}

FftBuffer::FftBuffer(const IntRect& block, int fftWidth, int fftHeight)
    : m_block(block)
    , m_fftWidth(std::max(1, fftWidth))
    , m_fftHeight(std::max(1, fftHeight))
{
    // byteCount() reads the stride, so it has to be set before the allocation. The samples start
    // uninitialised; a loader, clear() or copyFrom() must run before a transform.
    m_stride = 2 * (m_fftWidth / 2 + 1);
    m_data = static_cast<float*>(fftwf_malloc(byteCount()));
    if (!m_data)
        throw std::bad_alloc();
}

FftBuffer::~FftBuffer()
{
    fftwf_free(m_data);
}

void FftBuffer::clear()
{
    std::memset(m_data, 0, byteCount());
}

void FftBuffer::load(const SingleChannelImage<float>& source)
{
    clear();
    // With block.left = -8 and a source starting at 0, the first source pixel lands in column 8.
    // The block must not exceed the FFT size, which holds for buffers from makeBuffer because
    // sizes are only rounded up.
    const IntRect r = m_block.intersected(source.rect);
    if (r.isEmpty())
        return;
    const size_t n = size_t(r.width());
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(row(y - m_block.top) + (r.left - m_block.left), source.pixelPtr(r.left, y), n * sizeof(float));
}

void FftBuffer::loadWrapped(const SingleChannelImage<float>& kernel)
{
    clear();
    const int w = kernel.width();
    const int h = kernel.height();
    if (w <= 0 || h <= 0)
        return;
    const int cols = std::min(w, m_fftWidth);
    const int rows = std::min(h, m_fftHeight);
    // The first half of each axis holds offsets >= 0, the second half the
    // negative ones, which belong at the end of the FFT extent.
    const int halfW = (cols + 1) / 2;
    const int halfH = (rows + 1) / 2;
    const float* src = kernel.samples();
    for (int r = 0; r < rows; ++r) {
        // Negative offsets are counted back from the end of the FFT extent, not of the kernel.
        // With h = 16 and an FFT height of 18, rows 0 to 7 stay, rows 8 to 15 go to 10 to 17, and
        // rows 8 and 9 remain zero.
        const int dr = r < halfH ? r : m_fftHeight - (h - r);
        if (dr < 0 || dr >= m_fftHeight)
            continue;
        const float* s = src + std::ptrdiff_t(r) * kernel.rowStep;
        float* d = row(dr);
        std::memcpy(d, s, size_t(halfW) * sizeof(float));
        for (int c = halfW; c < w; ++c) {
            const int dc = m_fftWidth - (w - c);
            // The lower bound keeps a kernel wider than the FFT from writing negative offsets over
            // the columns just copied.
            if (dc >= halfW && dc < m_fftWidth)
                d[dc] = s[c];
        }
    }
}

void FftBuffer::copyFrom(const FftBuffer& other)
{
    // The smaller size bounds the copy. The block rectangle is not taken over, so this buffer
    // keeps its own place in the image.
    std::memcpy(m_data, other.m_data, std::min(byteCount(), other.byteCount()));
}

FftPlan::FftPlan() = default;

FftPlan::~FftPlan()
{
    reset();
}

void FftPlan::create(const IntRect& blockRect, const IntRect& validRect, const int kernelExtent[2])
{
    create(blockRect, validRect, kernelExtent[0], kernelExtent[1]);
}

void FftPlan::create(const IntRect& blockRect, const IntRect& validRect, int extentX, int extentY)
{
    m_blockRect = blockRect;
    m_validRect = validRect;
    m_kernelExtent[0] = extentX;
    m_kernelExtent[1] = extentY;
    // Growing the transform beyond the block only adds zero margin, so the
    // results inside the valid rectangle stay those of the block.
    m_fftWidth = fftGoodSize(std::max(1, blockRect.width()));
    m_fftHeight = fftGoodSize(std::max(1, blockRect.height()));
    // FFTW does not normalise, so a round trip multiplies by W x H; 16 x 16 gives a factor of
    // 1/256. The product is formed in 64 bits because large sizes would overflow int.
    m_inverseScale = 1.0f / float(int64_t(m_fftWidth) * m_fftHeight);
    const PlanPair p = plansFor(m_fftWidth, m_fftHeight);
    m_forward = p.forward;
    m_backward = p.backward;
}

void FftPlan::reset()
{
    // Only the borrowed handles are dropped, as the cache still owns the plans. With null handles
    // isValid() is false and forward and backward do nothing.
    m_validRect.clear();
    m_blockRect.clear();
    m_forward = nullptr;
    m_backward = nullptr;
}

std::unique_ptr<FftBuffer> FftPlan::makeBuffer() const
{
    return std::make_unique<FftBuffer>(m_blockRect, m_fftWidth, m_fftHeight);
}

void FftPlan::forward(FftBuffer& buffer) const
{
    if (!m_forward)
        return;
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(m_forward), buffer.data(),
                          reinterpret_cast<fftwf_complex*>(buffer.data()));
    ++g_transformCount;
}

void FftPlan::backward(FftBuffer& buffer, bool scale) const
{
    if (!m_backward)
        return;
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(m_backward), reinterpret_cast<fftwf_complex*>(buffer.data()),
                          buffer.data());
    ++g_transformCount;
    if (!scale)
        return;
    const float s = m_inverseScale;
    // Only the real columns are scaled; the padding floats at the end of each row hold no pixels
    // after the inverse transform.
    for (int r = 0; r < buffer.fftHeight(); ++r) {
        float* p = buffer.row(r);
        for (int c = 0; c < buffer.fftWidth(); ++c)
            p[c] *= s;
    }
}

void multiplySpectra(const FftBuffer& a, const FftBuffer& b, FftBuffer& out)
{
    const size_t n = size_t(a.complexWidth()) * size_t(a.fftHeight());
    const float* pa = a.data();
    const float* pb = b.data();
    float* po = out.data();
    for (size_t i = 0; i < n; ++i) {
        // All four inputs are read before anything is written, which is what lets out be a or b.
        // For (1 + 2i)(3 + 4i), p = 3 and q = 8, giving -5 and 3 x 7 - 3 - 8 = 10. The count comes
        // from a, so b and out need the same geometry.
        const float ar = pa[2 * i], ai = pa[2 * i + 1];
        const float br = pb[2 * i], bi = pb[2 * i + 1];
        // Three multiplications per coefficient.
        const float p = ar * br;
        const float q = ai * bi;
        po[2 * i] = p - q;
        po[2 * i + 1] = (ar + ai) * (br + bi) - p - q;
    }
}

IntRect fftBlockRect(const IntRect& rect, int marginX, int marginY)
{
    IntRect r(rect.left - marginX, rect.top - marginY, rect.right + marginX, rect.bottom + marginY);
    // Left and top stay put, so rect sits exactly one margin inside the block. Columns 0 to 100
    // with margin 10 become -10 to 110, and right then moves to 118 for a width of 128.
    while ((r.right - r.left) % 16 != 0)
        ++r.right;
    while ((r.bottom - r.top) % 16 != 0)
        ++r.bottom;
    return r;
}

void mirrorPadOutside(SingleChannelImage<float>& image, const IntRect& innerRect)
{
    const IntRect img = image.rect;
    const IntRect inner = innerRect.intersected(img);
    if (inner.isEmpty())
        return;
    const int iw = inner.width();
    const int ih = inner.height();
    // Each pad is capped at the inner size so that the reflection reads only inner pixels;
    // anything farther out is left as it was. With the inner part starting at column 2, column 1
    // copies column 2 and column 0 copies column 3.
    const int leftPad = std::min(iw, inner.left - img.left);
    const int rightPad = std::min(iw, img.right - inner.right);
    for (int y = inner.top; y < inner.bottom; ++y) {
        float* row = image.pixelPtr(img.left, y);
        const int l = inner.left - img.left;
        const int r = inner.right - img.left;
        for (int j = 0; j < leftPad; ++j)
            row[l - 1 - j] = row[l + j];
        for (int j = 0; j < rightPad; ++j)
            row[r + j] = row[r - 1 - j];
    }
    // Whole rows are copied, side pads included, which fills the corners. This must therefore
    // follow the horizontal pass.
    const size_t rowBytes = size_t(img.width()) * sizeof(float);
    const int topPad = std::min(ih, inner.top - img.top);
    for (int j = 0; j < topPad; ++j)
        std::memcpy(image.pixelPtr(img.left, inner.top - 1 - j), image.pixelPtr(img.left, inner.top + j), rowBytes);
    const int bottomPad = std::min(ih, img.bottom - inner.bottom);
    for (int j = 0; j < bottomPad; ++j)
        std::memcpy(image.pixelPtr(img.left, inner.bottom + j), image.pixelPtr(img.left, inner.bottom - 1 - j),
                    rowBytes);
}
