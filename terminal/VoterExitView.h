#pragma once
// The exit screen (view state 4) after a ballot: the exit picture when the
// terminal has one ("ExitView.bmp"), else the voter's language's text for a
// recorded or a cancelled ballot; the election total in the top-left
// corner. It ends by the idle rule (at least the exit time, card path clear).

#include <memory>
#include <string>

#include "terminal/FormView.h"

class CScreenTextStyles;
class CTextElement;
class QPainter;

class CVoterExitView : public CFormView {
public:
    enum {
        IDD = 105,
        IDC_PUBLIC_COUNT = 1028,
        IDC_MESSAGE = 1042,
        IDC_PICTURE = 1056,
        IDC_COUNTER_LABEL = 1080,
    };
    // The picture's distance from the screen's edges.
    static constexpr int kPictureInset = 5;

    explicit CVoterExitView(QWidget* parent = nullptr);
    ~CVoterExitView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter);

    // The message shown (null while the picture is shown).
    CTextElement* Message() const { return m_message.get(); }
    const std::string& MessageText() const { return m_strMessage; }
    bool ShowsPicture() const { return m_showsPicture; }

    std::string m_strPublicCount;
    std::string m_strMessage;
    std::string m_strError;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Build();

    std::unique_ptr<CScreenTextStyles> m_styles;
    std::unique_ptr<CTextElement> m_message;
    std::unique_ptr<CTextElement> m_counterLabel;
    bool m_showsPicture = false;
    bool m_drawFailed = false;
};
