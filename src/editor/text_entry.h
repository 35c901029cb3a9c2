// The inline text entry: a borderless editor laid over the spot where a text or an arrow's
// label will be drawn. It shows nothing itself: the canvas draws what is typed as the
// finished annotation, caret and selection included, so nothing moves or changes on commit.
// Finishing it announces what was typed; the canvas turns that into an annotation.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class QPlainTextEdit;
class QTimer;
class QWidget;

namespace glimbrel::editor {

struct Annotation;

// The entry's look: no glyphs, caret or selection of its own.
QString text_entry_style();

// The baseline of the first line of a text typed into an entry whose top-left corner is at
// `corner`, in text size `size`.
QPointF typed_baseline(QPointF corner, int size, bool bold);

class TextEntry : public QObject {
    Q_OBJECT

  public:
    // The entry is a child of `host`, sized to stay inside it.
    explicit TextEntry(QWidget& host);

    // Opens an entry with its top-left corner at `image_pos`, for a text of `width` at
    // `zoom`. Returns whether it opened; a failure is logged.
    bool open(QPointF image_pos, bool bold, int width, double zoom);
    // Opens the label entry of the arrow at `index`, its text where the label is drawn.
    bool open_label(int index, const Annotation& arrow, double zoom);

    // The open entry, or null; visible while typing goes on.
    QPlainTextEdit* widget() const;
    bool is_active() const;
    // The arrow whose label is being typed, or -1.
    int label_index() const { return _label_index; }

    void set_width(int width, double zoom);
    // The image position of the open plain entry's top-left corner.
    std::optional<QPointF> image_pos() const { return _image_pos; }

    // Ends a visible entry: emits `committed` for a non-blank text or `label_finished` for a
    // label, then closes it. Returns whether an entry was finished.
    bool finish(double zoom);
    // Closes the label entry without a word, if one is open.
    void abandon_label();
    // Hides and disposes of the entry, if any, and forgets it.
    void close();

    // The canvas's own colour and width, put aside while an existing text is re-edited.
    struct Style {
        QColor color;
        int width;
    };
    void keep_style(Style style) { _kept = style; }
    std::optional<Style> take_kept_style();

  signals:
    // The text, the caret or the selection of the open entry changed.
    void typed();
    // Trimmed, non-empty text typed at `image_pos` (the entry's top-left corner).
    void committed(const QString& text, QPointF image_pos, bool bold);
    // The label typed for the arrow at `index`; empty when nothing was typed.
    void label_finished(int index, const QString& text);

  private:
    void _resize_soon();
    void _resize();

    QWidget& _host;
    QPointer<QPlainTextEdit> _edit;
    std::optional<QPointF> _image_pos;
    int _label_index = -1;
    std::optional<Style> _kept;
    QTimer* _resize_timer;
};

} // namespace glimbrel::editor
