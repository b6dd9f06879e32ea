// Rendering ballot texts: the first render of each text (streaming, layout,
// measuring and recording its metafile) against drawing it again from the
// metafile cache, as every repaint of a ballot page does. Reports the ratio
// of a cached draw to a first render.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ballot/MetafileCache.h"
#include "ballot/RtfRenderer.h"
#include "platform/qt/FontSubstitutions.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidthPixels = 420;
constexpr int kTwipsPerPixel = 15;

// The texts of a large county ballot: a header, contest titles, candidates
// with party lines, propositions and instructions. Fewer than the cache holds,
// so every redraw is a cache hit.
std::vector<std::string> BallotTexts() {
    static const char* const kFirst[] = {"Margaret", "Luis", "Aiyana", "Thomas", "Chen", "Ruth", "Olu", "Dana", "Pe\\'f1a", "J\\'f6rg"};
    static const char* const kLast[] = {"O'Connell-Ruiz", "Whitfield", "Nakamura", "Okafor", "Brennan", "Castellanos", "Lindqvist", "Haddad"};
    static const char* const kParty[] = {"Democratic", "Republican", "Libertarian", "Green", "Independent", "Nonpartisan"};
    static const char* const kOffice[] = {"UNITED STATES SENATOR", "REPRESENTATIVE IN CONGRESS, DISTRICT 4", "GOVERNOR AND LIEUTENANT GOVERNOR",
                                          "STATE TREASURER", "COUNTY COMMISSIONER, DISTRICT 2", "JUDGE OF THE DISTRICT COURT, SEAT 7",
                                          "SCHOOL BOARD TRUSTEE", "SHERIFF"};
    const std::string fonts = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\froman\\fcharset2 Symbol;}}"
                              "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue160;}\n";
    std::mt19937 random(2026);
    auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    std::vector<std::string> texts;
    texts.push_back(fonts + "\\pard\\qc\\b\\fs36 OFFICIAL BALLOT\\par\\fs28 GENERAL ELECTION\\par\\b0\\fs24 November 3, 2026\\par}");
    for (int contest = 0; contest < 24; ++contest) {
        texts.push_back(fonts + "\\pard\\ql\\cf2\\b\\fs26 " + pick(kOffice) + "\\cf0\\b0\\par\\i\\fs18 Vote for " +
                        (contest % 5 == 4 ? "not more than Three" : "One") + "\\i0\\par}");
        for (int candidate = 0; candidate < 7; ++candidate) {
            texts.push_back(fonts + "\\pard\\tqr\\tx5800\\b\\fs24 " + pick(kFirst) + " " + pick(kLast) + "\\b0\\tab\\fs20 " +
                            std::string(pick(kParty)).substr(0, 3) + "\\line\\i\\f1\\fs18 " + pick(kParty) + " Party\\i0\\f0\\par}");
        }
    }
    for (int measure = 0; measure < 16; ++measure) {
        std::string body = fonts + "\\pard\\qc\\b\\fs24 PROPOSITION " + std::to_string(measure + 1) + "\\par\\pard\\qj\\li120\\ri120\\sa60\\b0\\fs20 ";
        for (int sentence = 0; sentence < 3 + measure % 4; ++sentence)
            body += "Shall the County issue bonds not to exceed \\ldblquote " + std::to_string(10 + random() % 90) +
                    " million dollars\\rdblquote  for the repair of public buildings, with a tax rate of {\\f2\\'a3} 0.0" +
                    std::to_string(random() % 9 + 1) + "% of assessed value? ";
        texts.push_back(body + "\\par\\pard\\qj A \\ul YES\\ulnone  vote approves; a \\ul NO\\ulnone  vote rejects.\\par}");
    }
    return texts;
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = BallotTexts();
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
    const auto& texts = Texts();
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
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
