#pragma once
// Tells a text-recording paint device (CTextRecordingDevice) that the clip
// set while the scope lives shows one piece of a longer text: a text carried
// over columns shows its lines a piece at a time. A line that piece's clip
// hides wholly shows in another piece and is not noted; a line its edge cuts
// through is cut off all the same. On any other device it does nothing.

class CTextRecordingEngine;
class QPainter;

class CTextSliceScope {
public:
    explicit CTextSliceScope(QPainter& painter);
    ~CTextSliceScope();
    CTextSliceScope(const CTextSliceScope&) = delete;
    CTextSliceScope& operator=(const CTextSliceScope&) = delete;

private:
    CTextRecordingEngine* m_engine = nullptr;
};
