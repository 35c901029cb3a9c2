// The dark bar along the bottom of an editor window: colour, stroke size, the twelve tools,
// the zoom read-out, Save, Upload and a menu. It keeps only what it shows and announces every
// choice with a signal that the editor window passes on to its canvas.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QSlider;

namespace glimbrel::editor {

class ColorPickerPopup;
class ColorSwatch;
class ToolButton;

class AnnotationToolbar : public QWidget {
    Q_OBJECT

  public:
    explicit AnnotationToolbar(QWidget* parent = nullptr);

    // Lights the tool's button alone, without emitting tool_selected (keyboard choices).
    void set_active_tool(const QString& kind);
    // Read-out: the integer part of factor × 100, then "%".
    void set_zoom_level(double factor);
    // Back to what a new canvas starts with: arrow, the default colour and size.
    void show_defaults();

    // What the bar shows, for bringing a new canvas into line with it.
    QString current_tool() const;
    QColor current_color() const { return _color; }
    int current_width() const;

    QMenu* menu() const { return _menu; }
    ColorPickerPopup* color_popup() const { return _popup; }

  signals:
    void tool_selected(const QString& kind);
    void color_changed(const QColor& color);
    void width_changed(int width);
    void save_clicked();
    void upload_clicked();
    void copy_clicked();
    void settings_clicked();
    void master_settings_clicked();
    void shortcuts_clicked();
    void tutorial_clicked();

  private:
    void _build_menu();
    void _show_color_popup();
    void _on_color_selected(const QColor& color);
    void _on_tool_clicked(ToolButton* button);

    QColor _color;
    ColorSwatch* _swatch = nullptr;
    ColorPickerPopup* _popup = nullptr;
    QSlider* _slider = nullptr;
    QLabel* _zoom_label = nullptr;
    QMenu* _menu = nullptr;
    std::vector<ToolButton*> _tool_buttons;
};

} // namespace glimbrel::editor
