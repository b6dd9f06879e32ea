#pragma once
// The official at the terminal, for tests: answers each OK/Cancel prompt of
// the election document from a list and keeps what was asked.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"

struct ScriptedOfficial {
    std::deque<int> answers;
    std::vector<std::string> asked;

    CElectionDoc::Prompt Prompt() {
        return [this](const std::string& text, int mode) -> int {
            EXPECT_EQ(mode, 1);
            asked.push_back(text);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected prompt: " << text;
                return IDCANCEL;
            }
            int answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};
