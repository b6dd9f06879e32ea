/*
 * Runs the wave reader and the volume scaling over tables of tiny clips. The parse table mixes
 * accepted files with damaged ones, and one loop judges both: an accepted file must yield its
 * format and sample size, a refused one a reason. Files that behave as expected are also handed on
 * as fuzz seeds. The volume cases build their clips directly, without the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "WaveTestSupport.h"
#include "platform/WaveFile.h"

using namespace wavetest;

namespace {

struct ParseCase {
    const char* name;
    std::string bytes;
    bool accepted;
    CWaveFormat format;      // when accepted
    std::size_t sampleBytes;  // when accepted
};

// A default Fmt is 8-bit mono PCM at 8000 Hz, which is why {1, 8000, 8} (channels, rate, bits)
// recurs as the expected format.
std::vector<ParseCase> ParseCases() {
    const std::string four = std::string("\x10\x20\x30\x40", 4);
    const std::string fmt8 = Chunk("fmt ", FmtBody({}));
    const std::string data4 = Chunk("data", four);
    Fmt stereo16{1, 2, 22050, 16};
    // Both 18-byte bodies add an extension size to the 16 basic bytes. Zero is accepted; the other
    // announces two bytes of extension and is refused.
    std::string fmt18 = FmtBody({});
    PutU16(fmt18, 0);
    std::string fmt18ext = FmtBody({});
    PutU16(fmt18ext, 2);
    // Riff() takes its size from the chunks it is given, so a damaged chunk leaves the outer size
    // right and only the intended fault is tested. In "data runs past the end" the 12-byte chunk
    // is cut to 10: its header still says 4 sample bytes, but 2 are there. In "partial frame" 6
    // bytes make one and a half frames of 4.
    return {
        {"8-bit mono", Wave({}, four), true, {1, 8000, 8}, 4},
        {"16-bit stereo", Wave(stereo16, std::string(8, '\1')), true, {2, 22050, 16}, 8},
        {"no samples", Wave({}, ""), true, {1, 8000, 8}, 0},
        {"other chunks skipped, odd one padded", Riff(Chunk("LIST", "abc") + fmt8 + Chunk("fact", "1234") + data4),
         true, {1, 8000, 8}, 4},
        {"odd data padded", Riff(fmt8 + Chunk("data", "abc")), true, {1, 8000, 8}, 3},
        {"18-byte format without extension", Riff(Chunk("fmt ", fmt18) + data4), true, {1, 8000, 8}, 4},

        {"empty", "", false, {}, 0},
        {"RIFF header only", std::string("RIFF\x04\0\0\0WAV", 11), false, {}, 0},
        {"not RIFF", "RIFX" + Wave({}, four).substr(4), false, {}, 0},
        {"not WAVE", Wave({}, four).replace(8, 4, "AVI "), false, {}, 0},
        {"RIFF size too large", Riff(fmt8 + data4, 2), false, {}, 0},
        {"RIFF size too small", Riff(fmt8 + data4, -2), false, {}, 0},
        {"chunk header cut short", Riff(fmt8 + data4 + "LIS"), false, {}, 0},
        {"data runs past the end", Riff(fmt8 + Chunk("data", four).substr(0, 10)), false, {}, 0},
        {"odd chunk without its pad", Riff(fmt8 + Chunk("data", "abc", false)), false, {}, 0},
        {"huge chunk size", Riff(fmt8 + "data\xff\xff\xff\xff" + four), false, {}, 0},
        {"format chunk of 14 bytes", Riff(Chunk("fmt ", FmtBody({}).substr(0, 14)) + data4), false, {}, 0},
        {"format extension", Riff(Chunk("fmt ", fmt18ext) + data4), false, {}, 0},
        {"float samples", Wave({3, 1, 8000, 8}, four), false, {}, 0},
        {"extensible format", Wave({0xFFFE, 1, 8000, 8}, four), false, {}, 0},
        {"no channels", Wave({1, 0, 8000, 8}, four), false, {}, 0},
        {"three channels", Wave({1, 3, 8000, 8}, std::string(3, 'a')), false, {}, 0},
        {"24-bit samples", Wave({1, 1, 8000, 24}, std::string(3, 'a')), false, {}, 0},
        {"zero sample rate", Wave({1, 1, 0, 8}, four), false, {}, 0},
        {"wrong byte rate", Wave({1, 1, 8000, 8, 1}, four), false, {}, 0},
        {"wrong block alignment", Wave({1, 1, 8000, 8, 0, 1}, four), false, {}, 0},
        {"data before format", Riff(data4 + fmt8), false, {}, 0},
        {"no data", Riff(fmt8), false, {}, 0},
        {"no format", Riff(data4), false, {}, 0},
        {"format twice", Riff(fmt8 + fmt8 + data4), false, {}, 0},
        {"data twice", Riff(fmt8 + data4 + data4), false, {}, 0},
        {"partial frame", Wave(stereo16, std::string(6, '\1')), false, {}, 0},
    };
}

TEST(WaveFile, ParsesOnlyWholeWellFormedPcmClips) {
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        CWaveClip clip;
        std::string why;
        // A wrong outcome ends the whole test here, so the cases after it do not run; the parser's
        // reason is printed with the failure.
        ASSERT_EQ(ParseWaveFile(bytes, clip, &why), c.accepted) << why;
        if (c.accepted) {
            EXPECT_EQ(clip.format, c.format);
            EXPECT_EQ(clip.samples.size(), c.sampleBytes);
        } else {
            EXPECT_FALSE(why.empty());
        }
        testsupport::SaveFuzzSeed("wave", c.name, c.bytes);
    }
}

TEST(WaveFile, VolumeScalesEachChannelByItsLevel) {
    struct Case {
        const char* name;
        CWaveFormat format;
        std::vector<std::uint8_t> samples;
        std::uint32_t volume;
        std::vector<std::uint8_t> expected;
    };
    // The low 16 bits of the volume are the left level, the high 16 the right, and a mono clip
    // uses the left alone. At half level an 8-bit 255 is 127 above the centre, 63.5 when scaled,
    // cut to 63, giving 191. In the stereo case -32768 becomes -16384 (bytes 00 C0) and 32767
    // becomes 8191 (FF 1F). Full volume must return even the extreme samples unchanged.
    const std::vector<Case> cases = {
        {"full volume leaves samples alone", {2, 8000, 16}, {0x00, 0x80, 0xFF, 0x7F}, 0xFFFFFFFF, {0x00, 0x80, 0xFF, 0x7F}},
        // 8-bit samples are centred on 128.
        {"8-bit mono takes the left level", {1, 8000, 8}, {0, 128, 255}, 0x0000'8000, {64, 128, 191}},
        {"8-bit silent", {1, 8000, 8}, {0, 255}, 0xFFFF'0000, {128, 128}},
        // 16-bit stereo: left -32768 at half, right 32767 at a quarter (toward zero).
        {"16-bit stereo per channel", {2, 8000, 16}, {0x00, 0x80, 0xFF, 0x7F}, 0x4000'8000, {0x00, 0xC0, 0xFF, 0x1F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scaling works in place, so each case gets its own copy of the samples.
        CWaveClip clip{c.format, c.samples};
        ApplyWaveVolume(clip, c.volume);
        EXPECT_EQ(clip.samples, c.expected);
    }
}

}  // namespace
