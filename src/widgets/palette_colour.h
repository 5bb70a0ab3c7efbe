#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// Sets one colour of a widget's palette (a label's text, a field's background).
inline void SetPaletteColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(role, colour);
    widget->setPalette(pal);
}
