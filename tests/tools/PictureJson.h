#pragma once
// The JSON the picture tools (ballotrender, screenrender) write beside each
// picture: reading a file, and the rectangles it lists (left, top, right,
// bottom in screen pixels).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace picturejson {

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    // More than margin pixels in common across and down.
    bool Overlaps(const Box& o, double margin = 0) const {
        return std::min(right, o.right) - std::max(left, o.left) > margin &&
               std::min(bottom, o.bottom) - std::max(top, o.top) > margin;
    }
    Box United(const Box& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
};

inline Box BoxOf(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

inline QJsonObject ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object();
}

}  // namespace picturejson
