#include "profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "failure.h"
#include "files.h"
#include "inifile.h"
#include "productinfo.h"
#include "userfolders.h"

namespace brovanta {
namespace {

const QString kIdSection = kProductName.toString() + QStringLiteral(" ini file");
const QString kCopyright = kProductName.toString() + QStringLiteral(" gallery maker settings");

Failure WriteFailure(const QString& path) {
    return Failure(QStringLiteral("Unable to write to %1").arg(QFileInfo(path).absoluteFilePath()));
}

// The profile as it stands, so that a rewrite keeps every line we don't know. A file
// that exists but cannot be read (or is no regular file) cannot be rewritten safely.
IniFile ReadProfile(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return {};
    if (!IsRegularFile(path)) throw WriteFailure(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw WriteFailure(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw WriteFailure(path);
    return IniFile::FromBytes(bytes);
}

// The new text goes to a temporary file in the same folder that then replaces the old
// one, so a failed write leaves the old profile whole.
void WriteProfile(const QString& path, const IniFile& ini) {
    QByteArray bytes = ini.toBytes();
    // A profile the user keeps as a link (to a folder of dotfiles, say) stays one: the
    // file it leads to is replaced.
    FileReplacement file(path, {.followLink = true});
    if (!file.open() || !file.write(bytes) || !file.commit()) throw WriteFailure(path);
}

void WriteIdentification(IniFile& ini) {
    ini.writeString(kIdSection, QStringLiteral("Copyright"), kCopyright);
    ini.writeString(kIdSection, QStringLiteral("Version"), kVersion.toString());
}

void WriteEntry(IniFile& ini, const Setting& row, const GallerySettings& s, QPoint windowPos) {
    const QString key = row.key.toString();
    const QString section = row.section.toString();
    switch (row.kind) {
        case SettingKind::Flag:
            ini.writeBool(section, key, s.*row.flag);
            break;
        case SettingKind::Number:
        case SettingKind::Choice:
            ini.writeInteger(section, key, s.*row.number);
            break;
        case SettingKind::Text:
            ini.writeString(section, key, s.*row.text);
            break;
        case SettingKind::WindowLeft:
            ini.writeInteger(section, key, windowPos.x());
            break;
        case SettingKind::WindowTop:
            ini.writeInteger(section, key, windowPos.y());
            break;
    }
}

// A missing entry, or one not of its kind, gives the default.
void ReadField(const IniFile& ini, const Setting& row, GallerySettings& s) {
    switch (row.kind) {
        case SettingKind::Flag:
            s.*row.flag = ini.readBool(row.section, row.key, row.numberDefault != 0);
            break;
        case SettingKind::Number:
        case SettingKind::Choice:
            s.*row.number =
                row.bringIntoRange(ini.readInteger(row.section, row.key, row.numberDefault));
            break;
        case SettingKind::Text:
            s.*row.text = ini.readString(row.section, row.key, row.textDefault.toString());
            break;
        case SettingKind::WindowLeft:
        case SettingKind::WindowTop:
            break;  // the main window stays where it is
    }
}

}  // namespace

void SaveProfile(const QString& path, const GallerySettings& s, QPoint windowPos) {
    if (path.isEmpty()) return;
    IniFile ini = ReadProfile(path);
    WriteIdentification(ini);
    for (const Setting& row : kSettings) WriteEntry(ini, row, s, windowPos);
    WriteProfile(path, ini);
}

void LoadProfile(const QString& path, GallerySettings& s, const FieldStored& onStored) {
    if (path.isEmpty()) return;
    // The identification section is written first; when that fails nothing is read.
    IniFile ini = ReadProfile(path);
    WriteIdentification(ini);
    WriteProfile(path, ini);

    for (const Setting* row : kReadOrder) {
        ReadField(ini, *row, s);
        if (onStored) onStored(*row);
    }
}

void ReadProfileBytes(QByteArrayView bytes, GallerySettings& s) {
    const IniFile ini = IniFile::FromBytes(bytes);
    for (const Setting* row : kReadOrder) ReadField(ini, *row, s);
}

QString WorkingProfilePath() {
    const QString path = WorkingProfileLocation();
    if (path.isEmpty()) return path;
    // A missing folder would make every save fail; a folder that cannot be made is
    // reported by the first save or load, which names the path.
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

QString WorkingProfileLocation() {
    const QString folder = ProgramFolderPath(UserFolder::Config);
    if (folder.isEmpty()) return folder;
    return folder + QStringLiteral("/default.ini");
}

}  // namespace brovanta
