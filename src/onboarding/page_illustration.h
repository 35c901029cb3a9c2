// The painted picture at the top of each tutorial page: drawn for 200 px of height, and
// scaled down as a whole where a short window leaves less.
#pragma once

#include "widgets/painted_text.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace glimbrel::onboarding {

class PageIllustration : public QWidget, public widgets::PaintsTexts {
    Q_OBJECT

  public:
    // The drawing's height before scaling, and the least it is scaled to.
    static constexpr int DESIGN_HEIGHT = 200;
    static constexpr int LEAST_HEIGHT = 130;

    // `region_hotkey` is drawn by the last page's picture only.
    PageIllustration(int page_id, const QString& region_hotkey, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QList<widgets::PaintedText> painted_texts() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Paints onto `p`, noting each text and the pictures beside texts in `parts`.
    void _paint(QPainter& p, QList<widgets::PaintedText>* parts) const;

    int _page_id;
    QString _region_hotkey;
};

} // namespace glimbrel::onboarding
