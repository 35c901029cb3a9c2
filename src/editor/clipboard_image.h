// A picture on the clipboard, kept as PNG bytes instead of pixels: a screenshot's few
// megabytes of PNG in place of tens of megabytes of pixels, for as long as the clipboard
// holds it. Programs asking for image/png get the bytes as they are; other image types and
// this program's own paste get the pixels decoded when asked.
#pragma once

#include <QImage>
#include <QMimeData>

#include <memory>

namespace glimbrel::editor {

class ClipboardImage : public QMimeData {
    Q_OBJECT

  public:
    // Offers `image` at once; it is encoded on a worker thread and let go once encoded.
    explicit ClipboardImage(const QImage& image);
    ~ClipboardImage() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mime_type) const override;

  protected:
    QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

  private:
    struct Encoding;
    std::shared_ptr<Encoding> _encoding;
};

} // namespace glimbrel::editor
