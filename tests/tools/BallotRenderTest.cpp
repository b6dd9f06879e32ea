/*
 * Runs the ballot renderer once over five sample elections, then reads back the JSON files it left
 * in one folder. The exit status is asserted first, because the checks that follow need the
 * output. Each page becomes a set of boxes held against the page's own size, their text
 * measurements and one another. Pages are also counted by sample, so a sample that yielded none
 * fails too.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PictureJson.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

using picturejson::Box;
using picturejson::BoxOf;
using picturejson::ReadJson;

// Every page of every sample ballot, as the voter sees it at 1024 x 768 with
// the template style sheet: no issue shown as its error text, everything on
// the page, nothing on top of anything else, no text cut off.
TEST(BallotRender, EverySampleBallotPageIsWholeAndInOrder) {
    const fs::path out = testsupport::ArtifactPath("ballots");
    // Pages left by an earlier run would otherwise be checked and counted as if this run had drawn
    // them.
    fs::remove_all(out);
    std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + MARVESSA_BINARY_DIR +
                          "/tools/ballotrender/marvessa_ballotrender " + MARVESSA_BINARY_DIR + "/system " +
                          out.string();
    // Keep this list in step with the one at the end of the test, which expects pages from each
    // name given here.
    for (const char* sample : {"minimal", "general", "open-primary", "closed-primary", "large"})
        command += " " + testsupport::SourcePath(std::string("tools/elections/") + sample + ".json").string();
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;

    std::map<std::string, int> pagesOfSample;
    for (const auto& entry : fs::directory_iterator(out)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".png")));
        const QJsonObject page = ReadJson(entry.path());
        ++pagesOfSample[page["sample"].toString().toStdString()];
        const Box screen{0, 0, page["width"].toDouble(), page["height"].toDouble()};
        std::vector<std::pair<Box, std::string>> placed;
        for (const QJsonValue& value : page["elements"].toArray()) {
            const QJsonObject e = value.toObject();
            const std::string kind = e["kind"].toString().toStdString();
            const Box box = BoxOf(e["rect"]);
            EXPECT_NE(kind, "error") << e["error"].toString().toStdString();
            // A box without width or height covers nothing, so its position is not held to the
            // page.
            if (!box.Empty()) {
                EXPECT_TRUE(box.left >= screen.left && box.top >= screen.top && box.right <= screen.right &&
                            box.bottom <= screen.bottom)
                    << kind << " outside the page";
            }
            if (e.contains("textHeight") && e["textHeight"].toInt() > 0) {
                EXPECT_LE(e["textHeight"].toInt(), e["contentHeight"].toInt()) << kind << " cut off below";
                if (e.contains("formattedWidth") && e["contentWidth"].toInt() > 0) {
                    EXPECT_EQ(e["formattedWidth"].toInt(), e["contentWidth"].toInt()) << kind << " formatted wider";
                }
            }
            // Elements of other layers have had the checks above, but are neither compared with
            // others nor remembered.
            if (e["layer"].toInt() != 1) continue;
            // Comparing with earlier boxes only tests each pair once. Boxes that merely touch
            // pass: one ending at 100 and one starting at 100 share no pixels.
            for (const auto& [other, otherKind] : placed)
                EXPECT_FALSE(box.Overlaps(other)) << kind << " over " << otherKind;
            placed.emplace_back(box, kind);
        }
    }
    // Indexing the map gives 0 for a sample that never appeared, so it fails here.
    for (const char* sample : {"minimal", "general", "open-primary", "closed-primary", "large"})
        EXPECT_GT(pagesOfSample[sample], 0) << sample;
}
