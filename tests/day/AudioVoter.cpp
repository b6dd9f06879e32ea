#include "AudioVoter.h"

#include <gtest/gtest.h>

#include <QTest>

#include "RecordingWaveDevice.h"
#include "Waiting.h"
#include "terminal/AudiraDlg.h"

namespace day {

namespace {

// Ends every clip as it plays, until the terminal is silent.
void ListenToTheEnd(CAudiraDlg& dialog, CRecordingWaveDevice& speaker) {
    for (int clips = 0; clips < 500 && dialog.Vote() && dialog.Vote()->IsPlaying(); ++clips) {
        if (!speaker.EndClip()) {
            ADD_FAILURE() << "the audio ballot should be playing a prompt";
            return;
        }
        // Until its end is handled: the next clip has started, or all is quiet.
        const std::size_t heard = speaker.Log().size();
        ProcessEventsUntil([&] { return !dialog.Vote()->IsPlaying() || speaker.Log().size() > heard; });
    }
}

}  // namespace

void VoteByKeypad(CAudiraDlg& dialog, CRecordingWaveDevice& speaker, const std::string& keys) {
    for (char key : keys) {
        ListenToTheEnd(dialog, speaker);
        if (!dialog.isVisible()) {
            ADD_FAILURE() << "the audio ballot ended before the key " << key;
            return;
        }
        QTest::keyClick(&dialog, key);
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dialog.isVisible(); })) << "the audio ballot stays open after the cast";
}

}  // namespace day
