// The splash's painted callout: a box glyph, a heading and a sub-line on a tinted panel.
#pragma once

#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

class BannerCallout : public QWidget {
    Q_OBJECT

  public:
    BannerCallout(const QString& heading, const QString& sub_line, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _heading;
    QString _sub_line;
};

} // namespace glimbrel::onboarding
