#pragma once
// The progress dialog with an animation (dialog 504): Build Election and the
// transfers run behind it.

#include "election/ui/ProgressThreadDlg.h"

class CAnimateProgressDlg : public CProgressThreadDlg {
public:
    explicit CAnimateProgressDlg(std::string caption, QWidget* parent = nullptr);

    // Whether the animation is playing.
    bool IsAnimating() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class CTransferAnimation* m_animation;
};
