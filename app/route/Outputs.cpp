/*
 * Turns a list of requested outputs into files on disk in three steps that share the Entries
 * vector and must run in the order Check, Write, Commit. Check classifies each path as replaced,
 * device or standard output and stages a temporary file for the replaced ones. Write fills the
 * staged files before it touches outputs that cannot be taken back, and Commit renames the staged
 * files into place. Errors thrown by the file layer are caught here and come back as one-line
 * messages, an empty string meaning success.
 */
#include "app/route/Outputs.h"

#include <cstdio>
#include <new>

#include "app/route/ExitCodes.h"
#include "app/route/Signals.h"
#include "app/route/TestPause.h"
#include "formats/Printable.h"
#include "nodes/Errors.h"
#include "nodes/FileIO.h"

namespace {

std::string Named(const OutputFile& file) {
  return std::string(file.Option) + " " + PrintablePath(file.Path);
}

// What went wrong with a file, in words, from the file layer's error.
std::string Reason(const NorrevikError& e, bool creating) {
  // The creating flag only changes the wording for AccessDenied; codes without a phrase here fall
  // back to the exception's own text.
  switch (e.Code) {
    case FileErrorCode::PathNotFound: return "no such folder";
    case FileErrorCode::AccessDenied:
      return creating ? "cannot create: permission denied" : "cannot replace: permission denied";
    case FileErrorCode::FileNotFound: return "cannot create a file in that folder";
    case FileErrorCode::SharingViolation: return "in use by another program";
    case FileErrorCode::DiskFull: return "disk full";
    default: return e.what();
  }
}

}  // namespace

const char* FaultText(PathFault fault) {
  switch (fault) {
    case PathFault::LinkLoop: return "too many levels of symbolic links";
    case PathFault::NameTooLong: return "name too long";
    default: return "no such folder";
  }
}

OutputSet::OutputSet() = default;
OutputSet::~OutputSet() = default;

// The exit code follows the kind of refusal: ExitFailed for a path that cannot be used,
// ExitBadInput for a clash with the input or another output. It is set on success too, so it means
// something only when a message is returned.
std::string OutputSet::Check(const std::vector<OutputFile>& files, const std::string& inputIdentity,
                             int& exitCode) {
  const std::string standardOutput = StandardOutputIdentity();
  std::vector<std::string> identities;
  exitCode = ExitBadInput;
  for (const OutputFile& file : files) {
    // An option left out gets no entry, so positions in Entries can differ from positions in
    // files.
    if (file.Path.empty()) continue;
    Entry entry{file, Way::Replace, nullptr};
    std::string identity;
    if (file.Path == "-") {
      entry.How = Way::StandardOutput;
      identity = standardOutput.empty() ? "-" : standardOutput;
    } else {
      const PathFacts facts = ExaminePath(file.Path);
      exitCode = ExitFailed;
      if (facts.Fault != PathFault::None) return PrintablePath(file.Path) + ": " + FaultText(facts.Fault);
      if (facts.Kind == PathKind::Directory) return PrintablePath(file.Path) + ": is a directory";
      exitCode = ExitBadInput;
      identity = facts.Identity;
      // A name for this process's own standard output (/dev/stdout, or the
      // file stdout is redirected to) is the standard output: replacing the
      // file under it would lose what goes to stdout.
      if (!standardOutput.empty() && identity == standardOutput)
        entry.How = Way::StandardOutput;
      else if (facts.Kind == PathKind::Other)
        entry.How = Way::Device;
    }
    if (!inputIdentity.empty() && identity == inputIdentity)
      return Named(file) + ": is the input file; write to another file";
    // Both vectors grow together at the end of the loop, so index i names the same output in each.
    // The standard output test comes first because two such entries also share an identity and
    // would otherwise get the vaguer message.
    for (std::size_t i = 0; i < identities.size(); ++i) {
      if (entry.How == Way::StandardOutput && Entries[i].How == Way::StandardOutput)
        return Named(file) + ": the standard output is already taken by " + Named(Entries[i].File);
      if (identities[i] == identity) return Named(file) + ": the same file as " + Named(Entries[i].File);
    }
    if (entry.How == Way::Replace) {
      try {
        // Staging waits until the clash checks have passed, so a refused path never gets a
        // temporary file.
        entry.Staged.reset(new StagedFile(file.Path));
      } catch (const NorrevikError& e) {
        exitCode = ExitFailed;
        return PrintablePath(file.Path) + ": " + Reason(e, ExaminePath(file.Path).Kind == PathKind::Missing);
      }
    }
    identities.push_back(identity);
    Entries.push_back(std::move(entry));
  }
  return "";
}

bool OutputSet::TakesStandardOutput() const {
  for (const Entry& entry : Entries)
    if (entry.How == Way::StandardOutput) return true;
  return false;
}

// The index given to make is a position in Entries, which skips outputs with an empty path.
std::string OutputSet::Write(const std::function<std::string(std::size_t)>& make) {
  // Drops every staged file, not just the failing one, so no partial set is left to commit.
  const auto failed = [&](const Entry& entry, const std::string& why) {
    for (Entry& e : Entries)
      if (e.Staged) e.Staged->Discard();
    return PrintablePath(entry.File.Path) + ": " + why;
  };
  bool first = true;
  // Replaced files first: their temporary files can still be dropped.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      Entry& entry = Entries[i];
      if ((entry.How == Way::Replace) != (pass == 0)) continue;
      try {
        const std::string bytes = make(i);
        if (entry.How == Way::Replace) {
          // Only the first replaced file is split around the pause: 101 bytes go out as 50 and
          // then 51. Later files append 0 bytes and then everything.
          const std::size_t half = first ? bytes.size() / 2 : 0;
          first = false;
          entry.Staged->Append(bytes.data(), half);
          TestPause("write", "half-way through a write");
          entry.Staged->Append(bytes.data() + half, bytes.size() - half);
          entry.Staged->Finish();
        } else if (entry.How == Way::Device) {
          WriteToDevice(entry.File.Path, bytes);
        } else if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                   std::fflush(stdout) != 0) {
          return failed(entry, "cannot write to the standard output");
        }
      } catch (const NorrevikError& e) {
        return failed(entry, e.Code == FileErrorCode::DiskFull ? std::string("disk full")
                                                               : "cannot write: " + std::string(e.what()));
      } catch (const std::bad_alloc&) {
        return failed(entry, "out of memory");
      }
    }
  }
  return "";
}

std::string OutputSet::Commit() {
  HoldSignals(true);
  std::string error;
  bool first = true;
  for (Entry& entry : Entries) {
    if (entry.How != Way::Replace) continue;
    try {
      entry.Staged->Commit();
    } catch (const NorrevikError& e) {
      error = PrintablePath(entry.File.Path) + ": cannot replace: " + e.what();
      // Leaving the loop instead of returning lets the cleanup and the release of signals below
      // still run.
      break;
    }
    if (first) TestPause("commit", "between two renames");
    first = false;
  }
  for (Entry& entry : Entries)
    if (entry.Staged) entry.Staged->Discard();
  HoldSignals(false);
  return error;
}
