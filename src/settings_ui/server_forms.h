// The four server forms, one per server type; their fields are the keys of that type.
#pragma once

#include "settings_ui/server_form.h"

#include <QStringList>

namespace glimbrel::settings_ui {

class ServerFormSFTP : public ServerForm {
    Q_OBJECT

  public:
    explicit ServerFormSFTP(FormVariant variant = FormVariant::UploadWindow,
                            QWidget* parent = nullptr);
};

class ServerFormFTP : public ServerForm {
    Q_OBJECT

  public:
    explicit ServerFormFTP(FormVariant variant = FormVariant::UploadWindow,
                           QWidget* parent = nullptr);
};

class ServerFormS3 : public ServerForm {
    Q_OBJECT

  public:
    explicit ServerFormS3(FormVariant variant = FormVariant::UploadWindow,
                          QWidget* parent = nullptr);
};

class ServerFormHTTP : public ServerForm {
    Q_OBJECT

  public:
    explicit ServerFormHTTP(FormVariant variant = FormVariant::UploadWindow,
                            QWidget* parent = nullptr);
};

// Every row label of the forms, and of the Name and Type rows shown above them.
const QStringList& form_label_texts();

// The form of the type at `index` of TYPE_LABELS.
ServerForm* make_server_form(int index, FormVariant variant, QWidget* parent);

} // namespace glimbrel::settings_ui
