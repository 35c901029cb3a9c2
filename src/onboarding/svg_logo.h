// The product logo at a given height: drawn from glimbrel-logo.svg, or a painted word mark
// when the file is missing or not a valid SVG.
#pragma once

#include "widgets/svg_picture.h"

#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

// The logo file among the program's resources; empty when there is none.
QString find_logo_file();

class SvgLogo : public QWidget {
    Q_OBJECT

  public:
    explicit SvgLogo(int height, const QString& path = find_logo_file(), QWidget* parent = nullptr);

    // True when the SVG is drawn, false for the word mark.
    bool drawing_svg() const { return _picture.is_valid(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    widgets::SvgPicture _picture;
};

} // namespace glimbrel::onboarding
