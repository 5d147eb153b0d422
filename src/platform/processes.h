// Process creation and the handles it hands back, and the running
// processes: their list and each one's image path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

// The parts of CreateProcessW's arguments the program sets. Security
// attributes, environment and current directory are always null (inherited)
// and handles are never inherited; every STARTUPINFOW field other than its
// size is zero.
struct CreateProcessRequest {
  const char16_t* applicationName = nullptr;
  char16_t* commandLine = nullptr;
  std::uint32_t creationFlags = 0;
  std::uint32_t startupInfoSize = 0;
};

// PROCESS_INFORMATION.
struct ProcessInformation {
  KernelHandle process;
  KernelHandle thread;
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
};

// PROCESSENTRY32W: the fields the program reads.
struct ProcessEntry {
  std::uint32_t processId = 0;        // th32ProcessID
  std::uint32_t parentProcessId = 0;  // th32ParentProcessID
  std::u16string exeFile;             // szExeFile: the image's file name only
};

// The times GetProcessTimes gives, each a FILETIME as one number: the
// creation time in 100-nanosecond units since 1 January 1601 (UTC).
struct ProcessTimes {
  std::uint64_t creationTime = 0;
  std::uint64_t exitTime = 0;
  std::uint64_t kernelTime = 0;
  std::uint64_t userTime = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;

  // sizeof(STARTUPINFOW) on this platform (68 in a 32-bit build).
  virtual std::uint32_t startupInfoSize() const = 0;
  // CreateProcessW: the text goes to the new process as it is, with no
  // conversion through a code page.
  virtual Error createProcess(const CreateProcessRequest& request,
                              ProcessInformation& information) = 0;
  virtual Error closeHandle(KernelHandle handle) = 0;

  // CreateToolhelp32Snapshot: with kTh32csSnapProcess, every process of
  // every session at one moment; the snapshot is closed with closeHandle.
  virtual Error createToolhelp32Snapshot(std::uint32_t flags,
                                         std::uint32_t processId,
                                         KernelHandle& snapshot) = 0;
  // Process32FirstW and Process32NextW: kErrorNoMoreFiles past the last.
  virtual Error process32First(KernelHandle snapshot, ProcessEntry& entry) = 0;
  virtual Error process32Next(KernelHandle snapshot, ProcessEntry& entry) = 0;
  // OpenProcess: a handle with the access asked, closed with closeHandle.
  virtual Error openProcess(std::uint32_t access, bool inheritHandle,
                            std::uint32_t processId, KernelHandle& process) = 0;
  // QueryFullProcessImageNameW: the full path of the process's image, in
  // the Win32 form with flags 0, however long (the buffer grows inside).
  virtual Error queryFullProcessImageName(KernelHandle process,
                                          std::uint32_t flags,
                                          std::u16string& path) = 0;

  // GetProcessTimes: when the process was created (and, once it has
  // ended, when it ended) and the time it ran; the handle needs
  // PROCESS_QUERY_LIMITED_INFORMATION (5 without).
  virtual Error getProcessTimes(KernelHandle process, ProcessTimes& times) = 0;

  // ResumeThread: a thread created suspended (kCreateSuspended) runs.
  virtual Error resumeThread(KernelHandle thread) = 0;
  // TerminateProcess: the process ends with exitCode, suspended or not.
  virtual Error terminateProcess(KernelHandle process,
                                 std::uint32_t exitCode) = 0;
  // WaitForSingleObject on a process: waitResult kWaitObject0 once it has
  // ended, kWaitTimeout when it still runs after milliseconds; kWaitFailed
  // and the error otherwise.
  virtual Error waitForSingleObject(KernelHandle process,
                                    std::uint32_t milliseconds,
                                    std::uint32_t& waitResult) = 0;
  // GetExitCodeProcess: its exit status once it has ended, kStillActive
  // while it runs.
  virtual Error getExitCodeProcess(KernelHandle process,
                                   std::uint32_t& exitCode) = 0;

  // CreateJobObjectW(NULL, NULL): a new job without a name or limits, so
  // closing its handle ends nothing; closed with closeHandle.
  virtual Error createJobObject(KernelHandle& job) = 0;
  // AssignProcessToJobObject: the process, and every process it starts
  // from then on, is in the job. Refused (5) where the caller's own job
  // allows no other: Windows before 8 has no nested jobs.
  virtual Error assignProcessToJobObject(KernelHandle job,
                                         KernelHandle process) = 0;
  // QueryInformationJobObject(JobObjectBasicAccountingInformation): how
  // many processes of the job still run.
  virtual Error queryInformationJobObject(KernelHandle job,
                                          std::uint32_t& activeProcesses) = 0;
};

}  // namespace platform
