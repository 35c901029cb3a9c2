// The painted picture at the top of each tutorial page, 200 px high.
#pragma once

#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

class PageIllustration : public QWidget {
    Q_OBJECT

  public:
    // `region_hotkey` is drawn by the last page's picture only.
    PageIllustration(int page_id, const QString& region_hotkey, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int _page_id;
    QString _region_hotkey;
};

} // namespace glimbrel::onboarding
