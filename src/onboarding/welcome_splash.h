// The first-run window: a frameless card that welcomes the user and offers sign-in, an
// account made in the browser, going on without one, or the tutorial. Every way of ending
// it stores splash_completed, so it is shown once per installation.
#pragma once

#include "widgets/see_through_window.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QPushButton>

#include <optional>

namespace glimbrel::onboarding {

class InputField;

// True when splash_completed is not true in the settings.
bool should_show_splash();

class WelcomeSplash : public QDialog {
    Q_OBJECT

  public:
    explicit WelcomeSplash(QWidget* parent = nullptr);

    // How the splash ended: "signed_in", "continued" or "closed" (the last until it ends).
    const QString& state() const { return _state; }

  signals:
    // Emitted once, just before the window closes.
    void finished_signal(const QString& state);

  public slots:
    void reject() override; // the close button and Escape

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void _build();
    QWidget* _build_card();
    void _centre_on_primary_screen();
    void _on_sign_in();
    void _set_busy(bool busy, const QString& button_text);
    void _show_error(const QString& message);
    void _on_continue();
    void _end_without_sign_in(const QString& state);
    void _watch_tutorial();
    void _finish();

    widgets::SeeThroughWindow _surface;
    QWidget* _card = nullptr;
    bool _busy = false;
    bool _finished = false;
    QString _state = "closed";
    std::optional<QPoint> _drag_offset;
    InputField* _email = nullptr;
    InputField* _password = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _sign_in = nullptr;
    QPushButton* _sign_up = nullptr;
    // "Anonymous usage statistics are on" with its link to turn them off; null when off.
    QLabel* _statistics = nullptr;
};

// Creates the splash, shows, raises and activates it; does not wait.
WelcomeSplash* show_splash(QWidget* parent = nullptr);

} // namespace glimbrel::onboarding
