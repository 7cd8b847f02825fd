#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <QString>
#include <functional>

#include "gallerysettings.h"

namespace brovanta {

// Called right after each field is stored, with its row of kSettings, so a window can
// react field by field.
using FieldStored = std::function<void(const Setting&)>;

// Writes the identification section and every setting (with the main window's
// position) into `path`, through a temporary file renamed over the old one.
// Throws Failure("Unable to write to <path>") and leaves the file as it was. An empty
// path is no profile (the working one, where there is none): nothing is written.
void SaveProfile(const QString& path, const GallerySettings& settings, QPoint windowPos);

// Writes the identification section into `path` (creating the file), then reads
// every setting. When the file cannot be written it throws
// Failure("Unable to write to <path>") and changes no setting. An empty path is no
// profile: the settings stay as they are.
void LoadProfile(const QString& path, GallerySettings& settings, const FieldStored& onStored = {});

// Reads every setting from a profile's bytes as LoadProfile reads them from its file, and
// writes nothing: for readers that must leave the profile as they found it.
void ReadProfileBytes(QByteArrayView bytes, GallerySettings& settings);

// The working profile: default.ini in the user's configuration folder, which is made
// when missing. Empty when there is no such folder (no home, no XDG_CONFIG_HOME): the
// program then runs on the default settings and keeps none.
QString WorkingProfilePath();
// The same path, with nothing made on the disk.
QString WorkingProfileLocation();

}  // namespace brovanta
