/*
 * Opens the log by name relative to the directory's handle and turns the result into one of four
 * states. Only a missing directory or file counts as gone; other failures become kUnknown with
 * their error, so that a refused open is not mistaken for an earlier uninstall.
 */
#include "launch/uninstaller_log.h"

#include <string>

#include "platform/handles.h"
#include "product/constants.h"

namespace launch {

namespace {

bool NothingThere(platform::Error error) {
  return error == platform::kErrorFileNotFound ||
         error == platform::kErrorPathNotFound;
}

}  // namespace

UninstallerLog FindUninstallerLog(platform::Files& files,
                                  platform::EntryHandle directory,
                                  platform::Error directoryError) {
  using State = UninstallerLog::State;
  // A directory that was never opened arrives with kErrorSuccess; kErrorInvalidHandle replaces it
  // so that kUnknown does not carry a success code.
  if (directory == platform::kInvalidEntryHandle) {
    if (NothingThere(directoryError)) {
      return {State::kGone, directoryError};
    }
    return {State::kUnknown, directoryError == platform::kErrorSuccess
                                 ? platform::kErrorInvalidHandle
                                 : directoryError};
  }
  platform::EntryOwner log(files);
  // kFileSynchronousIoNonalert requires kSynchronize in the access asked for, so the two must stay
  // together.
  const platform::Error error = files.ntCreateFile(
      directory, product::kUninstallerLogName,
      platform::kFileReadAttributes | platform::kSynchronize,
      platform::kFileShareRead | platform::kFileShareWrite |
          platform::kFileShareDelete,
      platform::kFileOpen,
      platform::kFileOpenReparsePoint | platform::kFileOpenForBackupIntent |
          platform::kFileSynchronousIoNonalert,
      log.receive());
  if (NothingThere(error)) {
    return {State::kGone, error};
  }
  if (error != platform::kErrorSuccess) {
    return {State::kUnknown, error};
  }
  platform::FileAttributeTagInfo info;
  const platform::Error read =
      files.getFileInformationByHandleEx(log.get(), info);
  if (read != platform::kErrorSuccess) {
    return {State::kUnknown, read};
  }
  // The attributes come from the opened handle, so they describe the very entry that was opened,
  // even if the name is replaced meanwhile.
  const bool plain =
      (info.fileAttributes & (platform::kFileAttributeDirectory |
                              platform::kFileAttributeReparsePoint)) == 0 &&
      info.reparseTag == 0;
  return {plain ? State::kThere : State::kNotPlain, platform::kErrorSuccess};
}

}  // namespace launch
