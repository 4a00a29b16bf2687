// Reads and writes 1,000,000 integer and string properties through the generic
// property API and, side by side, through direct calls of the same getters and
// setters. Prints both times and the ratio (generic / direct).
#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "../support/BenchTiming.h"

using bench::Millis;
using bench::Median;

// Finds what property access costs beyond a plain accessor call. The class registers its two
// getter and setter pairs by name, and main runs the same loop over one object in three ways:
// direct calls, typed access through a PropInfo, and access through QVariant. The accessors are
// kept out of line so that the direct loop pays for real calls instead of having them folded away.
#define NOINLINE __attribute__((noinline))

class TBenchControl : public TComponent {
    VCL_DECLARE_CLASS(TBenchControl)
public:
    using TComponent::TComponent;
    NOINLINE int Left() const { return left_; }
    NOINLINE void SetLeft(int v) { if (v != left_) left_ = v; }
    NOINLINE QString Caption() const { return caption_; }
    NOINLINE void SetCaption(const QString& v) { if (v != caption_) caption_ = v; }

private:
    int left_ = 0;
    QString caption_;
};

VCL_DEFINE_CLASS(TBenchControl, TComponent, [](ClassBuilder<TBenchControl>& b) {
    b.Int<&TBenchControl::Left, &TBenchControl::SetLeft>("Left");
    b.Str<&TBenchControl::Caption, &TBenchControl::SetCaption>("Caption");
})

using bench::Clock;
constexpr int N = 1'000'000;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TBenchControl c(nullptr);
    // Taken in turn through i & 1, so each SetCaption meets a different text and really assigns;
    // with one text, the setter would only compare after the first write.
    const QString texts[2] = {QStringLiteral("Button1"), QStringLiteral("Cancelar")};
    // Looked up once, outside the timed loops, so the ratios leave out the search by name.
    const PropInfo* left = rtti::GetPropInfo(&c, "Left");
    const PropInfo* caption = rtti::GetPropInfo(&c, "Caption");
    // Each loop adds what it reads and the sum is printed at the end, which keeps the compiler
    // from dropping the reads.
    long long sink = 0;

    auto direct = [&] {
        // One integer and one string per pass: 500,000 passes make 1,000,000 writes and as many
        // reads.
        for (int i = 0; i < N / 2; ++i) {
            c.SetLeft(i);
            sink += c.Left();
            c.SetCaption(texts[i & 1]);
            sink += c.Caption().size();
        }
    };
    auto typed = [&] {
        for (int i = 0; i < N / 2; ++i) {
            rtti::SetOrdProp(&c, left, i);
            sink += rtti::GetOrdProp(&c, left);
            rtti::SetStrProp(&c, caption, texts[i & 1]);
            sink += rtti::GetStrProp(&c, caption).size();
        }
    };
    auto variant = [&] {
        for (int i = 0; i < N / 2; ++i) {
            rtti::SetPropValue(&c, left, QVariant(i));
            sink += rtti::GetPropValue(&c, left).toLongLong();
            rtti::SetPropValue(&c, caption, QVariant(texts[i & 1]));
            sink += rtti::GetPropValue(&c, caption).toString().size();
        }
    };

    std::vector<double> d, t, v;
    for (int round = 0; round < 7; ++round) {  // interleaved so both see the same machine
        d.push_back(Millis(direct));
        t.push_back(Millis(typed));
        v.push_back(Millis(variant));
    }
    const double md = Median(d), mt = Median(t), mv = Median(v);
    std::printf("1,000,000 property writes and reads (half integer, half string), median of 7\n");
    std::printf("direct calls:            %8.2f ms\n", md);
    std::printf("generic typed access:    %8.2f ms  ratio %.2fx\n", mt, mt / md);
    std::printf("generic variant access:  %8.2f ms  ratio %.2fx\n", mv, mv / md);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
