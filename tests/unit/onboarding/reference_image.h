// Painted windows compared with reviewed reference images in reference/, within a
// tolerance for anti-aliasing. To accept new looks after reviewing them:
//   GLIMBREL_UPDATE_REFERENCES=1 scripts/test-session.sh ctest --test-dir build -R onboarding
#pragma once

#include <QImage>
#include <QString>

// The interface's faces as the program substitutes them on Linux.
void use_program_fonts();

// Empty when `image` matches reference/<name>.png; otherwise why not (the image and a
// difference picture are then written to the test's scratch folder). Writes the
// reference instead when GLIMBREL_UPDATE_REFERENCES is 1.
QString compare_with_reference(const QImage& image, const QString& name);
