// The editor's side of recent captures: annotations turned into the store's data and back,
// and what the recent-captures window does with a kept capture without opening an editor.
#pragma once

#include "editor/annotation.h"
#include "recent/capture_store.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace glimbrel::editor {

class AnnotationCanvas;

std::vector<recent::Mark> to_marks(const std::vector<Annotation>& annotations);
// Marks of a kind this program does not know are left out.
std::vector<Annotation> from_marks(const std::vector<recent::Mark>& marks);

// A canvas, never shown, holding the kept capture as its editor would.
std::unique_ptr<AnnotationCanvas> canvas_of(const recent::KeptCapture& kept);

// The finished image of the capture on the clipboard; false when it is gone or the copy failed.
bool copy_kept_capture(const std::string& id);
// The save dialog and the file, as the editor saves; the capture then records where it went.
std::optional<QString> save_kept_capture(const std::string& id, QWidget* parent);
// Records that the capture, which no editor holds, was saved to `path`.
void note_kept_capture_saved(const std::string& id, const QString& path);

} // namespace glimbrel::editor
