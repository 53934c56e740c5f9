/*
 * Turns a Win32 error code into one of the program's own errors, several codes sharing one answer.
 * It keeps no state and answers for every value: a code without a case of its own, even 0, comes
 * back as PathFileAccess.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/win/WinError.h"

#include <windows.h>

Error errorFromWin32(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return makeError(errs::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NET_NAME:
      return makeError(errs::PathNotFound);
    case ERROR_ACCESS_DENIED:
    // A file that another process holds open or has locked is reported like one the access rights
    // refuse.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return makeError(errs::PermissionDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return makeError(errs::DiskFull);
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME:
      return makeError(errs::BadFileName);
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return makeError(errs::DeviceUnavailable);
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return makeError(errs::DeviceIo);
    default:
      return makeError(errs::PathFileAccess);
  }
}
