/*
 * Holds the fixed pairs of text id and column name, which the look-up by id here and the column
 * binding of CScreenTextTableSet both read.
 */
#include "election/ScreenTextTable.h"

const std::array<CScreenTextEntry, kScreenTextCount>& ScreenTextTable() {
    // Built on the first call and kept, so references and column pointers stay valid. The row
    // count must match kScreenTextCount: a row too many does not compile, and a row too few leaves
    // a last entry with id 0 and a null column.
    static const std::array<CScreenTextEntry, kScreenTextCount> table = {{
        {10, "CounterLabel"},
        {20, "OPF_TEXT1"},
        {30, "OPF_TEXT2"},
        {40, "OPF_TEXT3"},
        {50, "LSF_Header"},
        {60, "LSF_LangButtonText"},
        {70, "LSF_ButtonText"},
        {80, "VIF_ElectionLabel"},
        {100, "VIF_Instructions"},
        {110, "VIF_ButtonHeader"},
        {120, "VIF_ButtonText"},
        {310, "VIF_Precinct"},
        {320, "VIF_Party"},
        {130, "BF_PreviousButtonText"},
        {140, "BF_NextButtonText"},
        {150, "BF_PageNumberText"},
        {160, "BF_WriteInText"},
        {165, "BF_WriteInWrapper"},
        {170, "WID_Instructions"},
        {180, "WID_Heading1Text"},
        {190, "WID_Heading2Text"},
        {200, "WID_BackSpaceText"},
        {210, "WID_SpaceText"},
        {220, "WID_ButtonText"},
        {230, "RVD_Instructions"},
        {235, "RVD_NoVotesInstructions"},
        {240, "RVD_CancelingText"},
        {250, "RVD_RecordingText"},
        {260, "RVD_ReviewButtonText"},
        {270, "RVD_RecordButtonText"},
        {275, "RVD_NoVotesRecordButtonText"},
        {280, "RVD_CancelButtonText"},
        {290, "VEF_RecordedText"},
        {300, "VEF_CanceledText"},
    }};
    return table;
}

const char* ScreenTextColumn(int textId) {
    // The rows are not sorted by id (310 and 320 stand before 130), so each is compared in turn.
    // Id 165 gives BF_WriteInWrapper; 90 gives nullptr.
    for (const CScreenTextEntry& entry : ScreenTextTable())
        if (entry.textId == textId)
            return entry.column;
    return nullptr;
}
