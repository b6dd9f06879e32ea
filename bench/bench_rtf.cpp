// Rendering the texts of the large sample election: the first render of each
// text (streaming, layout, measuring and recording its metafile) against
// drawing it again from the metafile cache, as every repaint of a ballot page
// does. Reports the ratio of a cached draw to a first render.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "ballot/MetafileCache.h"
#include "ballot/RtfRenderer.h"
#include "platform/qt/FontSubstitutions.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidthPixels = 420;
constexpr int kTwipsPerPixel = 15;

// Every rich text of the large sample election (headers, contests and
// choices in all four languages), as the host writes them.
std::vector<std::string> LargeElectionTexts() {
    const electiongen::Election election = benchsupport::LoadLargeSample();
    std::vector<std::string> texts;
    auto add = [&](const std::vector<electiongen::Text>& list) {
        for (const electiongen::Text& text : list)
            texts.push_back(text.text);
    };
    for (const auto& header : election.ballotHeaders)
        add(header.texts);
    for (const auto& contest : election.contests) {
        add(contest.texts);
        for (const auto& choice : contest.choices)
            add(choice.texts);
    }
    return texts;
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = LargeElectionTexts();
    return texts;
}

double g_firstRenderNanos = 0;

void BM_FirstRender(benchmark::State& state) {
    const auto& texts = Texts();
    Clock::duration spent{};
    int64_t rendered = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CRtfRenderer>> renderers;
        for (size_t i = 0; i < texts.size(); ++i)
            renderers.push_back(std::make_unique<CRtfRenderer>());
        const auto start = Clock::now();
        for (size_t i = 0; i < texts.size(); ++i)
            renderers[i]->SetText(texts[i], kWidthPixels * kTwipsPerPixel);
        spent += Clock::now() - start;
        rendered += static_cast<int64_t>(texts.size());
    }
    g_firstRenderNanos = std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(rendered);
    state.SetItemsProcessed(rendered);
    state.counters["texts"] = static_cast<double>(texts.size());
    state.counters["first_render_us"] = g_firstRenderNanos / 1000.0;
}

void BM_CachedDraw(benchmark::State& state) {
    // A page's worth of texts at a time stays in the cache; take as many as it holds.
    const auto& all = Texts();
    const std::vector<std::string> texts(all.begin(), all.begin() + std::min<size_t>(all.size(), CMetafileCache::kCapacity));
    std::vector<std::unique_ptr<CRtfRenderer>> renderers;
    for (const std::string& text : texts) {
        renderers.push_back(std::make_unique<CRtfRenderer>());
        renderers.back()->SetText(text, kWidthPixels * kTwipsPerPixel);
    }
    QImage screen(kWidthPixels, 600, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    Clock::duration spent{};
    int64_t drawn = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (auto& renderer : renderers)
            renderer->Draw(painter, QRect(0, 0, kWidthPixels, 600), CRtfRenderer::kAlignCenter);
        spent += Clock::now() - start;
        drawn += static_cast<int64_t>(renderers.size());
    }
    if (CMetafileCache::Instance().GetCount() != static_cast<int>(texts.size()))
        state.SkipWithError("the texts did not all stay in the cache");
    const double cachedNanos = std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(drawn);
    state.SetItemsProcessed(drawn);
    state.counters["cached_draw_us"] = cachedNanos / 1000.0;
    if (g_firstRenderNanos > 0)
        state.counters["ratio_to_first_render"] = cachedNanos / g_firstRenderNanos;
}

BENCHMARK(BM_FirstRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallFontSubstitutions();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
