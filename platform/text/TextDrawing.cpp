#include "platform/text/TextDrawing.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include "platform/QtBridge.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {
namespace {

// Laid out at 72 dots per inch, a font of n points is n units tall.
const QPaintDevice* pointDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
        case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
        case TextAlignment::Center: return Qt::AlignHCenter;
        case TextAlignment::Justified: return Qt::AlignJustify;
        case TextAlignment::Natural: return Qt::AlignLeading;
    }
    return Qt::AlignLeading;
}

// Text of the platform's lines with Qt's line separators.
QString layoutString(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    s.replace(QChar('\n'), QChar::LineSeparator);
    return s;
}

// Lays the lines out from the top left (y down), wrapped to the width when
// one is given; returns the size the lines take.
Size layOut(QTextLayout& layout, TextAlignment alignment, std::optional<double> width) {
    QTextOption option(qtAlignment(alignment));
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);  // advances scale with the size, unrounded
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0, widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width.value_or(1e7));
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.horizontalAdvance());
    }
    layout.endLayout();
    return {widest, y};
}

// The outlines of the lines that fit the height whole (and of the first
// line in any case, so that a tight box still shows its text).
QPainterPath glyphOutlines(const QTextLayout& layout, double height) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (i > 0 && line.y() + line.height() > height + 1e-6) break;
        for (const QGlyphRun& run : line.glyphRuns()) {
            QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                path.addPath(raw.pathForGlyph(glyphs[g]).translated(positions[g]));
        }
    }
    return path;
}

}  // namespace

TextAlignment textAlignmentFromCode(int code) {
    return code >= 0 && code <= 4 ? TextAlignment(code) : TextAlignment::Natural;
}

Size sizeOfText(const std::string& text, const Font& font) {
    if (text.empty()) return SizeZero;
    QTextLayout layout(layoutString(text), font.qtFont(), pointDevice());
    return layOut(layout, TextAlignment::Natural, std::nullopt);
}

void drawText(GraphicsContext& context, const std::string& text, const Rect& box, const TextAttributes& attributes) {
    const Rect b = box.standardized();
    if (!context.isValid() || text.empty() || b.isEmpty()) return;
    QTextLayout layout(layoutString(text), attributes.font.qtFont(), pointDevice());
    layOut(layout, attributes.alignment, b.width());

    // The layout runs downward from the box's top; in a y-up context that
    // is its upper edge, and the glyphs are mirrored back upright.
    const QTransform place = context.isFlipped() ? QTransform::fromTranslate(b.x(), b.y())
                                                 : QTransform(1, 0, 0, -1, b.x(), b.maxY());
    const QPainterPath outlines = place.map(glyphOutlines(layout, b.height()));

    QPainter& painter = context.painter();
    painter.save();
    painter.setClipRect(toQt(b), Qt::IntersectClip);
    if (attributes.strokeWidth <= 0) painter.fillPath(outlines, toQt(attributes.foregroundColor));
    if (attributes.strokeWidth != 0) {
        QPen pen(toQt(attributes.strokeColor.value_or(attributes.foregroundColor)));
        pen.setWidthF(std::abs(attributes.strokeWidth) / 100 * attributes.font.pointSize());
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(outlines, pen);
    }
    painter.restore();
}

}  // namespace platform
