// The names saved screenshots get: a pattern of the user's with placeholders, made into one
// file name that can only name a file inside the save folder and none that is there already.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace glimbrel::editor {

// {date} yyyy-MM-dd, {time} HH.mm.ss, {counter} the first number from 1 that names no file
// yet, {title} the captured window's title (empty when the capture was no window; its first
// 80 characters). An empty title leaves no separator behind. Path separators and characters
// no file name may hold become "_", leading dots go; an empty name is "Glimbrel".
// Without {counter}, a name `taken` says is in use gets " (2)", " (3)"... `extension` (with
// its dot) is added to every name asked of `taken`, and to the result.
QString file_name_from_pattern(const QString& pattern, const QDateTime& when, const QString& title,
                               const QString& extension,
                               const std::function<bool(const QString&)>& taken);

} // namespace glimbrel::editor
