// The rich-edit control's defaults, its RTF clipboard exchange and context
// menu, and the hidden measuring frame.

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "ballot/RichTextCtrl.h"
#include "ballot/RtfFormatCtrl.h"
#include "ballot/RtfFormatFrame.h"
#include "platform/qt/RtfReader.h"
#include "platform/qt/RtfWriter.h"

namespace {

// Makes the two protected clipboard hooks of the text edit callable, so a test can hand the data
// from one control to another without the system clipboard.
class ExposedCtrl : public CRichTextCtrl {
public:
    using CRichTextCtrl::createMimeDataFromSelection;
    using CRichTextCtrl::insertFromMimeData;
};

TEST(RichTextCtrlTest, DefaultFormatsAndTheirFace) {
    CRichTextCtrl ctrl;
    // The format reports the face that was asked for, while QFontInfo below reports the one the
    // system really uses, so that check depends on the installed fonts.
    const QTextCharFormat format = ctrl.currentCharFormat();
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Arial Narrow"});
    EXPECT_EQ(format.fontPointSize(), 10);
    EXPECT_FALSE(format.fontItalic() || format.fontUnderline() || format.fontStrikeOut());
    EXPECT_EQ(format.fontWeight(), QFont::Normal);
    // The face election data names resolves to its installed metric twin.
    EXPECT_EQ(QFontInfo(ctrl.document()->defaultFont()).family(), "Liberation Sans Narrow");

    const QList<QTextOption::Tab> tabs = ctrl.document()->defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 32);
    EXPECT_EQ(tabs.first().position, 24);   // 360 twips
    EXPECT_EQ(tabs.last().position, 768);   // 32 x 360 twips
}

TEST(RichTextCtrlTest, SelectionTravelsAsRtf) {
    ExposedCtrl source;
    // The text is centred and bold throughout, underlined from "here" on, and ends in \'e9, which
    // comes back from toPlainText as the UTF-8 bytes c3 a9.
    CRtfReader().Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\qc\\b Vote \\i0\\ul here\\'e9}", *source.document());
    source.selectAll();
    std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
    ASSERT_TRUE(data->hasFormat(CRichTextCtrl::kRtfMimeType));

    ExposedCtrl target;
    target.insertFromMimeData(data.get());
    EXPECT_EQ(target.document()->toPlainText().toStdString(), "Vote here\xc3\xa9");
    QTextCursor cursor(target.document());
    // charFormat describes the character before the cursor: position 7 is after the first "e" of
    // "here", where bold and underline both apply.
    cursor.setPosition(7);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
}

TEST(RichTextCtrlTest, ContextMenuGraysWhatCannotBeDone) {
    CRichTextCtrl ctrl;
    ctrl.setPlainText("Candidate");
    // The clipboard is shared by the whole application, and text left by another test would enable
    // Paste.
    QApplication::clipboard()->clear();
    auto enabled = [&] {
        // The enabled states are set while the menu is filled, so each call fills a new one.
        QMenu menu;
        ctrl.FillContextMenu(menu);
        std::vector<std::pair<std::string, bool>> items;
        for (QAction* action : menu.actions())
            items.emplace_back(action->text().toStdString(), action->isEnabled());
        return items;
    };
    using Items = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(enabled(), (Items{{"Cu&t", false}, {"&Copy", false}, {"&Paste", false}}));
    ctrl.selectAll();
    ctrl.copy();
    EXPECT_EQ(enabled(), (Items{{"Cu&t", true}, {"&Copy", true}, {"&Paste", true}}));
}

TEST(RichTextCtrlTest, MeasuringFrameIsHiddenAndHoldsItsControl) {
    CRtfFormatFrame frame;
    EXPECT_EQ(frame.windowTitle(), "Text Test");
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 612, 1440));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.Ctrl().parentWidget(), &frame);
    EXPECT_EQ(frame.Ctrl().geometry(), QRect(0, 0, 612, 1440));
    // Qt holds back the resize event of a hidden widget until it is shown, so the event is sent by
    // hand. The control must follow the size in the event.
    QResizeEvent resize(QSize(300, 200), frame.size());
    QApplication::sendEvent(&frame, &resize);
    EXPECT_EQ(frame.Ctrl().size(), QSize(300, 200));
}

TEST(RichTextCtrlTest, ResizeRequestMeasuresAtSeventyTwoPixels) {
    CRtfFormatCtrl ctrl;
    ctrl.StreamIn("{\\rtf1 one}", CRtfFormatCtrl::SF_RTF);
    ctrl.RequestResize();
    const int oneLine = ctrl.GetRequestedHeight();
    EXPECT_EQ(ctrl.GetRequestedWidth(), 72);
    ctrl.StreamIn("{\\rtf1 several words that cannot fit on one narrow line}", CRtfFormatCtrl::SF_RTF);
    ctrl.RequestResize();
    // Comparing with the height of one line keeps the check independent of the font's exact size.
    EXPECT_GT(ctrl.GetRequestedHeight(), 3 * oneLine);
}

}  // namespace
