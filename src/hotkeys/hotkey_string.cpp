#include "hotkeys/hotkey_string.h"

#include "platform/hotkeys.h"

#include <QKeyEvent>
#include <QStringList>

namespace glimbrel::hotkeys {
namespace {

struct NamedKey {
    const char* name;
    const char* alias; // also accepted by the parser, or null
    Qt::Key key;
    unsigned virtual_key;
};

// Keys beyond digits, letters and F1 .. F12.
constexpr NamedKey NAMED_KEYS[] = {
    {"Space", nullptr, Qt::Key_Space, 32},     {"Tab", nullptr, Qt::Key_Tab, 9},
    {"Return", "enter", Qt::Key_Return, 13},   {"Escape", "esc", Qt::Key_Escape, 27},
    {"Delete", "del", Qt::Key_Delete, 46},     {"Insert", "ins", Qt::Key_Insert, 45},
    {"Home", nullptr, Qt::Key_Home, 36},       {"End", nullptr, Qt::Key_End, 35},
    {"PageUp", "pgup", Qt::Key_PageUp, 33},    {"PageDown", "pgdn", Qt::Key_PageDown, 34},
    {"Up", nullptr, Qt::Key_Up, 38},           {"Down", nullptr, Qt::Key_Down, 40},
    {"Left", nullptr, Qt::Key_Left, 37},       {"Right", nullptr, Qt::Key_Right, 39},
    {"Pause", nullptr, Qt::Key_Pause, 19},     {"PrintScreen", "prtsc", Qt::Key_Print, 44},
    {"-", nullptr, Qt::Key_Minus, 0xBD},       {"=", nullptr, Qt::Key_Equal, 0xBB},
    {"[", nullptr, Qt::Key_BracketLeft, 0xDB}, {"]", nullptr, Qt::Key_BracketRight, 0xDD},
    {";", nullptr, Qt::Key_Semicolon, 0xBA},   {"'", nullptr, Qt::Key_Apostrophe, 0xDE},
    {",", nullptr, Qt::Key_Comma, 0xBC},       {".", nullptr, Qt::Key_Period, 0xBE},
    {"/", nullptr, Qt::Key_Slash, 0xBF},       {"\\", nullptr, Qt::Key_Backslash, 0xDC},
    {"`", nullptr, Qt::Key_QuoteLeft, 0xC0},
};

// The modifier flag a part names, or 0.
unsigned modifier_flag(const QString& part) {
    const QString p = part.toLower();
    if (p == u"ctrl" || p == u"control")
        return platform::MOD_CONTROL;
    if (p == u"alt")
        return platform::MOD_ALT;
    if (p == u"shift")
        return platform::MOD_SHIFT;
    if (p == u"win" || p == u"meta" || p == u"super")
        return platform::MOD_WIN;
    return 0;
}

} // namespace

std::pair<unsigned, unsigned> parse_hotkey_string(const QString& text) {
    unsigned flags = 0;
    unsigned key = 0;
    for (const QString& raw : text.split(u'+')) {
        const QString part = raw.trimmed();
        if (const unsigned flag = modifier_flag(part)) {
            flags |= flag;
            continue;
        }
        if (part.size() == 1) {
            const QChar c = part.at(0).toUpper();
            if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) {
                key = c.unicode();
                continue;
            }
        }
        if (part.size() > 1 && part.at(0).toUpper() == u'F') {
            bool is_number = false;
            const int n = part.mid(1).toInt(&is_number);
            if (is_number) {
                // F13 and beyond are skipped, not refused.
                if (n >= 1 && n <= 12)
                    key = 0x70 + n - 1;
                continue;
            }
        }
        const NamedKey* named = nullptr;
        for (const auto& k : NAMED_KEYS)
            if (part.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0 ||
                (k.alias && part.compare(QLatin1String(k.alias), Qt::CaseInsensitive) == 0))
                named = &k;
        if (!named)
            return {0, 0};
        key = named->virtual_key;
    }
    if (!key)
        return {0, 0};
    return {flags, key};
}

QString key_event_to_hotkey_string(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return {};
    const Qt::KeyboardModifiers mods = event.modifiers();
    QStringList parts;
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (mods & Qt::MetaModifier)
        parts << QStringLiteral("Win");
    if (parts.isEmpty())
        return {};

    QString name;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        name = QChar(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    else
        for (const auto& k : NAMED_KEYS)
            if (k.key == key)
                name = QLatin1String(k.name);
    if (name.isEmpty())
        return {};
    parts << name;
    return parts.join(u'+');
}

} // namespace glimbrel::hotkeys
