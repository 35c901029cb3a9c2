/*
 * Paints the logo at a fixed height, from an SVG picture when one loads and otherwise as text; the
 * constructor settles the size and paintEvent branches on the same validity test.
 */
#include "onboarding/svg_logo.h"

#include "onboarding/fonts.h"
#include "onboarding/splash_palette.h"
#include "widgets/resource_files.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace glimbrel::onboarding {
namespace {

constexpr int WORD_MARK_WIDTH = 210;

} // namespace

QString find_logo_file() {
    // The first candidate that exists as a file wins, so the order of the list is the priority.
    for (const QString& path : widgets::resource_candidates("glimbrel-logo.svg"))
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

SvgLogo::SvgLogo(int height, const QString& path, QWidget* parent) : QWidget(parent) {
    if (!path.isEmpty())
        _picture.load(path);
    if (_picture.is_valid()) {
        const QSize size = _picture.default_size();
        // The width follows the picture's proportions: a 420 by 120 picture at height 36 has
        // aspect 3.5 and becomes 126 wide. The max avoids a division by zero.
        const double aspect = double(size.width()) / std::max(size.height(), 1);
        setFixedSize(static_cast<int>(height * aspect), height);
    } else {
        setFixedSize(WORD_MARK_WIDTH, height);
    }
}

void SvgLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (_picture.is_valid()) {
        _picture.render(painter, rect());
        return;
    }
    QFont font = point_font(UI_FACE, height() / 2, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    painter.setFont(font);
    painter.setPen(COLOR_TEXT_HI);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, "Glimbrel");
}

} // namespace glimbrel::onboarding
