/*
 * Provides a white canvas and a layout whose positions follow from plain addition. The layout
 * walks the groups and issues in ballot order and keeps one running y for each page, so an issue
 * starts below the one before it on its page. Title, considerations and footer each start at the
 * bottom edge the previous part was fitted to, so their order matters.
 */
#include "BallotTestSupport.h"

#include <QPainter>

#include "ballot/Ballot.h"

QImage MakeCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

void StackedLayout::Layout(CBallot& ballot, QPainter& painter, const RECT& client) {
    const CColumn* column = ballot.columns.GetAt(0);
    CColumn area(column->rect, column->grid);
    const RECT content = area.GetContentRect();
    std::map<int, int> yByPage;
    for (int g = 0; g < ballot.GetGroupCount(); ++g) {
        CIssueGroup& group = *ballot.GetGroup(g);
        int previousPage = 0;
        for (int i = 0; i < group.GetIssueCount(); ++i) {
            CIssue& issue = *group.GetIssue(i);
            if (issue.GetRuleKind() == CIssue::kHiddenCopy) {
                // Skipped before yByPage is touched, so a hidden copy neither takes room nor
                // claims the headers' space.
                issue.page = previousPage;
                continue;
            }
            auto named = pages.find({g, i});
            issue.page = previousPage = named == pages.end() ? 0 : named->second;
            // An existing entry is left as it is, and y refers into the map, so advancing it
            // carries over to the page's next issue.
            auto [slot, fresh] = yByPage.try_emplace(issue.page, content.top);
            int& y = slot->second;
            if (fresh) y += 110;  // room for the group's headers
            issue.startColumn = issue.endColumn = 0;
            const int top = y + issue.frame.GetOverhead(1);
            issue.title->SetRect(content.left, top, content.right, top + 1);
            issue.title->Fit();
            y = issue.title->rect.bottom;
            for (int p = 0; p < issue.GetConsiderationCount(); ++p) {
                CConsideration* c = issue.GetConsideration(issue.GetRotatedIndex(p));
                y += c->Layout(painter, 0, content.left, y, content.Width());
            }
            issue.footer->SetRect(content.left, y, content.right, y + 1);
            issue.footer->Fit();
            y = issue.footer->rect.bottom + issue.frame.GetOverhead(2) + 4;
            issue.endY = y;
        }
    }
    const RECT bar{client.left, client.bottom - 60, client.right, client.bottom};
    // Division leaves its remainder to the middle part: 1000 pixels give 333, 334 and 333.
    const int third = bar.Width() / 3;
    ballot.SetNavigationBar(std::make_unique<CNavigationBar>(
        bar, *ballot.ballotStyle, RECT{bar.left, bar.top, bar.left + third, bar.bottom},
        RECT{bar.right - third, bar.top, bar.right, bar.bottom},
        RECT{bar.left + third, bar.top, bar.right - third, bar.bottom}));
}
