#pragma once

#include <QString>

#include <functional>
#include <vector>

class QPainter;

// One of the window's pictures: drawn on a width x height grid of units and
// written at one and at two device pixels per unit ("@2x").
struct TWindowPicture {
    QString name; // file name under pictures/, without ".png"
    int width;
    int height;
    std::function<void(QPainter &)> draw;
};

// Every picture the window loads, at each size it asks for.
std::vector<TWindowPicture> WindowPictures();
