// Starts a program inside a job object, as deployment engines run what
// they install or remove: the job allows no breakaway, so a process the
// program starts asking to leave the job is refused (error 5). Usage:
//   job_runner PROGRAM [ARGUMENT...]
// Starts PROGRAM (a full path, with the arguments given, none quoted)
// suspended, puts it in the
// job, lets it run and waits for it for at most 60 s. Prints "in-job 1"
// once the program is in the job, then "exit N", "timeout" or, when a step
// failed, "failed <step> N".
#include <windows.h>

#include <cstdio>
#include <string>

#include "unique_handle.h"

namespace {

constexpr DWORD kRunBoundMs = 60000;

int Failed(const char* step) {
  std::printf("failed %s %lu\n", step, GetLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: job_runner PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  // A job with no limits: breakaway is not allowed.
  const standins::KernelHandle job(CreateJobObjectA(nullptr, nullptr));
  if (!job) {
    return Failed("CreateJobObject");
  }
  const std::string program = argv[1];
  std::string commandLine = "\"" + program + "\"";
  for (int i = 2; i < argc; ++i) {
    commandLine += std::string(" ") + argv[i];
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                      FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &started)) {
    return Failed("CreateProcess");
  }
  const standins::KernelHandle thread(started.hThread);
  const standins::KernelHandle process(started.hProcess);
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    TerminateProcess(process.get(), 1);
    return Failed("AssignProcessToJobObject");
  }
  BOOL inJob = FALSE;
  IsProcessInJob(process.get(), job.get(), &inJob);
  std::printf("in-job %d\n", inJob ? 1 : 0);
  std::fflush(stdout);
  ResumeThread(thread.get());
  if (WaitForSingleObject(process.get(), kRunBoundMs) != WAIT_OBJECT_0) {
    std::printf("timeout\n");
    return 1;
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  std::printf("exit %lu\n", exitCode);
  return 0;
}
