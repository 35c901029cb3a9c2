/*
 * Turns annotations into stored marks and back, and copies or saves a kept capture through a
 * rebuilt canvas. Copying and saving both load the capture by id, build a canvas from its picture
 * and marks, and let that canvas produce the result. After a save the record goes back to the
 * store with its path and time.
 */
#include "editor/kept_capture.h"

#include "editor/canvas.h"
#include "editor/editor_files.h"

#include <QDateTime>

namespace glimbrel::editor {

std::vector<recent::Mark> to_marks(const std::vector<Annotation>& annotations) {
    std::vector<recent::Mark> marks;
    marks.reserve(annotations.size());
    for (const Annotation& ann : annotations)
        marks.push_back({kind_name(ann.tool), ann.color, ann.width, ann.points, ann.text,
                         ann.font_size, ann.number, ann.filled});
    return marks;
}

std::vector<Annotation> from_marks(const std::vector<recent::Mark>& marks) {
    std::vector<Annotation> annotations;
    for (const recent::Mark& mark : marks) {
        const Kind kind = kind_from_name(mark.kind);
        // A crop is never stored; a kind this program does not know paints nothing.
        if (kind == Kind::none || kind == Kind::crop)
            continue;
        annotations.emplace_back(kind, mark.color, mark.width, mark.points, mark.text,
                                 mark.font_size, mark.number, mark.filled);
    }
    return annotations;
}

std::unique_ptr<AnnotationCanvas> canvas_of(const recent::KeptCapture& kept) {
    auto canvas = std::make_unique<AnnotationCanvas>(QPixmap::fromImage(kept.picture));
    canvas->restore_annotations(from_marks(kept.record.marks), kept.record.next_number);
    return canvas;
}

bool copy_kept_capture(const std::string& id) {
    const auto kept = recent::load_capture(id);
    return kept && canvas_of(*kept)->copy_to_clipboard();
}

namespace {

// Takes the record by value, so the path and time are set on a copy that is then handed to the
// store.
void record_saved(recent::Capture record, const QString& path) {
    record.saved_path = path;
    record.saved = QDateTime::currentMSecsSinceEpoch();
    recent::keep(record);
}

} // namespace

std::optional<QString> save_kept_capture(const std::string& id, QWidget* parent) {
    auto kept = recent::load_capture(id);
    if (!kept)
        return std::nullopt;
    // The temporary canvas lives to the end of this statement, so it outlasts the save. Without a
    // result the record stays as it was.
    const auto saved = save_screenshot(parent, *canvas_of(*kept), true, kept->record.window_title);
    if (!saved)
        return std::nullopt;
    record_saved(kept->record, saved->path);
    return saved->path;
}

void note_kept_capture_saved(const std::string& id, const QString& path) {
    // When no capture loads for the id, nothing is recorded.
    if (const auto kept = recent::load_capture(id))
        record_saved(kept->record, path);
}

} // namespace glimbrel::editor
