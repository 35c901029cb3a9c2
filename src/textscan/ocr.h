// Words in a picture with their boxes, read by Tesseract on the machine. Meant for a worker
// thread: the caller hands in a copy of the picture and may cancel through `OcrControl`.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace glimbrel::textscan {

struct Word {
    QString text;
    // In pixels of the picture handed in.
    QRect box;
    // Index of its text line, top to bottom.
    int line = 0;
};

struct Recognition {
    std::vector<Word> words;
    // The words line by line, lines joined by '\n'.
    QString text;
    // Why nothing was read (no language data, a failed start); empty on success.
    QString error;
    bool cancelled = false;
};

// Shared with the thread that reads: the reader publishes its progress, the GUI asks it to
// stop.
struct OcrControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> percent{0};
};

// The language read when the setting names none, or one that is not installed.
inline constexpr const char* DEFAULT_LANGUAGE = "eng";

// Where Tesseract's language files are: TESSDATA_PREFIX, else the system's folder.
QString language_folder();
// Installed languages ("eng", "deu", ...), sorted; the orientation data is no language.
QStringList installed_languages();
// `wanted` when it is installed, else English when that is, else the first installed one;
// empty when there is none.
QString usable_language(const QString& wanted);

Recognition recognize(const QImage& image, const QString& language, OcrControl* control = nullptr);

} // namespace glimbrel::textscan
