#pragma once
// A style sheet built in code in which every kind of reference between
// styles is used, with values away from the defaults.

class CStyleSheet;

void BuildSampleStyleSheet(CStyleSheet& sheet);
