#pragma once
// The screen texts of the voter screens: each a column of [Castwell Text] and
// the text id under which the election download delivers it. The column
// names carry the prefix of the screen that shows the text.

#include <array>

struct CScreenTextEntry {
    int textId;
    const char* column;
};

constexpr std::size_t kScreenTextCount = 34;

// The 34 rows, in their order.
const std::array<CScreenTextEntry, kScreenTextCount>& ScreenTextTable();

// The column of a text id, or nullptr when no screen shows that id.
const char* ScreenTextColumn(int textId);
