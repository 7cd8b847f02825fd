#include "profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "failure.h"
#include "files.h"
#include "inifile.h"
#include "productinfo.h"

namespace brovanta {
namespace {

const QString kIdSection = kProductName.toString() + QStringLiteral(" ini file");
const QString kParameters = QStringLiteral("Parameters");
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

}  // namespace

void SaveProfile(const QString& path, const GallerySettings& s, QPoint windowPos) {
    IniFile ini = ReadProfile(path);
    WriteIdentification(ini);
    auto flag = [&](const char16_t* key, bool v) {
        ini.writeBool(kParameters, QStringView(key).toString(), v);
    };
    auto number = [&](const char16_t* key, int v) {
        ini.writeInteger(kParameters, QStringView(key).toString(), v);
    };
    auto text = [&](const char16_t* key, const QString& v) {
        ini.writeString(kParameters, QStringView(key).toString(), v);
    };
    flag(u"Box1", s.CenterTable);
    flag(u"Box2", s.CenterEachImage);
    flag(u"Box3", s.ImageBorder);
    flag(u"Box4", s.ResizeEnabled);
    flag(u"Box5", s.ShowFileName);
    flag(u"Box6", s.ShowFileSize);
    flag(u"Box7", s.SizeInTitle);
    flag(u"Box8", s.SizeInKilobytes);
    flag(u"Box9", s.NewWindow);
    flag(u"Box10", s.UseScript);
    flag(u"Box11", s.NoHtml);
    number(u"CountRows", s.CountRows);
    number(u"Border", s.Border);
    number(u"Hr", s.DisplayWidth);
    number(u"Vi", s.DisplayHeight);
    number(u"JpegQuality", s.JpegQuality);
    text(u"ResultName", s.ResultName);
    text(u"ResultDir", s.ResultDir);
    text(u"SizePrefix", s.SizePrefix);
    text(u"BodyText", s.BodyText);
    number(u"SortMode", s.SortMode);
    text(u"StartText", s.StartText);
    text(u"Endtext", s.Endtext);
    number(u"MainWindowXPos", windowPos.x());
    number(u"MainWindowYPos", windowPos.y());
    flag(u"radio3-4", s.CaptionsInTitle);
    flag(u"imageadd", s.CaptionUnderImage);
    flag(u"usepodpis", s.UseCaptions);
    number(u"TD", s.CellWidth);
    WriteProfile(path, ini);
}

void LoadProfile(const QString& path, GallerySettings& s, const FieldStored& onStored) {
    // The identification section is written first; when that fails nothing is read.
    IniFile ini = ReadProfile(path);
    WriteIdentification(ini);
    WriteProfile(path, ini);

    const GallerySettings defaults;
    auto stored = [&](SettingField field) {
        if (onStored) onStored(field);
    };
    auto flag = [&](const char16_t* key, bool& field, bool fallback, SettingField which) {
        field = ini.readBool(kParameters, QStringView(key), fallback);
        stored(which);
    };
    auto number = [&](const char16_t* key, int& field, int fallback, IntRange range,
                      SettingField which) {
        field = range.clamp(ini.readInteger(kParameters, QStringView(key), fallback));
        stored(which);
    };
    auto text = [&](const char16_t* key, QString& field, const QString& fallback,
                    SettingField which) {
        field = ini.readString(kParameters, QStringView(key), fallback);
        stored(which);
    };
    using F = SettingField;
    flag(u"Box1", s.CenterTable, defaults.CenterTable, F::CenterTable);
    flag(u"Box2", s.CenterEachImage, defaults.CenterEachImage, F::CenterEachImage);
    flag(u"Box3", s.ImageBorder, defaults.ImageBorder, F::ImageBorder);
    flag(u"Box4", s.ResizeEnabled, defaults.ResizeEnabled, F::ResizeEnabled);
    flag(u"Box5", s.ShowFileName, defaults.ShowFileName, F::ShowFileName);
    flag(u"Box6", s.ShowFileSize, defaults.ShowFileSize, F::ShowFileSize);
    flag(u"Box7", s.SizeInTitle, defaults.SizeInTitle, F::SizeInTitle);
    flag(u"Box8", s.SizeInKilobytes, defaults.SizeInKilobytes, F::SizeInKilobytes);
    flag(u"Box9", s.NewWindow, defaults.NewWindow, F::NewWindow);
    flag(u"Box10", s.UseScript, defaults.UseScript, F::UseScript);
    flag(u"Box11", s.NoHtml, defaults.NoHtml, F::NoHtml);
    number(u"CountRows", s.CountRows, defaults.CountRows, kCountRowsRange, F::CountRows);
    number(u"Border", s.Border, defaults.Border, kBorderRange, F::Border);
    number(u"Hr", s.DisplayWidth, defaults.DisplayWidth, kDisplaySizeRange, F::DisplayWidth);
    number(u"Vi", s.DisplayHeight, defaults.DisplayHeight, kDisplaySizeRange, F::DisplayHeight);
    number(u"JpegQuality", s.JpegQuality, defaults.JpegQuality, kJpegQualityRange, F::JpegQuality);
    text(u"ResultName", s.ResultName, defaults.ResultName, F::ResultName);
    text(u"ResultDir", s.ResultDir, defaults.ResultDir, F::ResultDir);
    text(u"SizePrefix", s.SizePrefix, defaults.SizePrefix, F::SizePrefix);
    text(u"BodyText", s.BodyText, defaults.BodyText, F::BodyText);
    s.SortMode = NormalizeSortMode(ini.readInteger(kParameters, u"SortMode", defaults.SortMode));
    stored(F::SortMode);
    text(u"StartText", s.StartText, defaults.StartText, F::StartText);
    text(u"Endtext", s.Endtext, defaults.Endtext, F::Endtext);
    flag(u"radio3-4", s.CaptionsInTitle, defaults.CaptionsInTitle, F::CaptionsInTitle);
    flag(u"imageadd", s.CaptionUnderImage, defaults.CaptionUnderImage, F::CaptionUnderImage);
    number(u"TD", s.CellWidth, defaults.CellWidth, kCellWidthRange, F::CellWidth);
    flag(u"usepodpis", s.UseCaptions, defaults.UseCaptions, F::UseCaptions);
}

QString WorkingProfilePath() {
    QString folder;
    if (QCoreApplication::applicationName().isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                 kProductName.toString();
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // A missing folder would make every save fail; a folder that cannot be made is
    // reported by the first save or load, which names the path.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/default.ini");
}

}  // namespace brovanta
