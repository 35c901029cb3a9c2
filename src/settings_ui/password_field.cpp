#include "settings_ui/password_field.h"

#include "settings_ui/account_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace glimbrel::settings_ui {
namespace {

constexpr int EYE_SIZE = 30;
constexpr int EYE_INSET = 4;

} // namespace

QIcon _eye_icon(const QString& mode, const QString& colour) {
    // The cache lives until the program ends and has no lock; like QPixmap, it belongs to the GUI
    // thread. The key joins both arguments, for example "show|#9aa4b2".
    static QHash<QString, QIcon> cache;
    const QString key = mode + "|" + colour;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(colour), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Both ellipses are centred on (9, 9) of the 18 by 18 picture: the outline spans x 1 to 17 and
    // y 4 to 14, the pupil 7 to 11 both ways.
    painter.drawEllipse(QRectF(1, 4, 16, 10));
    painter.drawEllipse(QRectF(7, 7, 4, 4));
    if (mode == "hide")
        painter.drawLine(QPointF(2, 2), QPointF(16, 16));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    const QIcon icon(pixmap);
    cache.insert(key, icon);
    return icon;
}

PasswordField::PasswordField(const QString& placeholder, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _input = new QLineEdit;
    _input->setEchoMode(QLineEdit::Password);
    _input->setPlaceholderText(placeholder);
    _input->setStyleSheet(text_input_style(true));
    layout->addWidget(_input);

    // Laid over the input rather than beside it; the input's right padding keeps the text
    // clear of it.
    _eye = new QToolButton(_input);
    _eye->setFixedSize(EYE_SIZE, EYE_SIZE);
    _eye->setCursor(Qt::PointingHandCursor);
    _eye->setIconSize(QSize(16, 16));
    _eye->setIcon(_eye_icon("show"));
    _eye->setToolTip("Show password");
    _eye->setAccessibleName("Show password");
    _eye->setStyleSheet("QToolButton { background: transparent; border: none;"
                        " border-radius: 4px; } QToolButton:hover { background: #333; }");
    connect(_eye, &QToolButton::clicked, this, &PasswordField::_toggle_visibility);
    _input->installEventFilter(this);
    _place_eye();
}

QString PasswordField::text() const {
    return _input->text();
}

void PasswordField::set_text(const QString& value) {
    _input->setText(value);
}

void PasswordField::set_enabled(bool enabled) {
    _input->setEnabled(enabled);
    _eye->setEnabled(enabled);
}

void PasswordField::set_focus() {
    _input->setFocus();
}

void PasswordField::returnPressed_connect(const std::function<void()>& handler) {
    // Each call adds another connection; earlier handlers stay in place.
    connect(_input, &QLineEdit::returnPressed, this, handler);
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _input && event->type() == QEvent::Resize)
        _place_eye();
    // The resize is observed, not consumed: passing it to the base class lets the input still
    // handle it.
    return QWidget::eventFilter(watched, event);
}

void PasswordField::_toggle_visibility() {
    _visible = !_visible;
    _input->setEchoMode(_visible ? QLineEdit::Normal : QLineEdit::Password);
    _eye->setIcon(_eye_icon(_visible ? "hide" : "show"));
    _eye->setToolTip(_visible ? "Hide password" : "Show password");
    _eye->setAccessibleName(_eye->toolTip());
    _input->setFocus();
}

void PasswordField::_place_eye() {
    // With an input of 240 by 38 the button lands at x = 240 - 30 - 4 = 206 and y = (38 - 30) / 2
    // = 4.
    _eye->move(_input->width() - EYE_SIZE - EYE_INSET, (_input->height() - EYE_SIZE) / 2);
}

} // namespace glimbrel::settings_ui
