// Access facts of the Win32 backend: the owner and DACL of a file's
// security descriptor, judged against the launching user's SID.
#include "platform/path_access.h"
#include "platform/win32/errors.h"

#include <aclapi.h>

#include <initializer_list>
#include <vector>

#include "platform/system.h"
#include "platform/win32/security_descriptor.h"
#include "platform/win32/wide_text.h"

namespace tw::sys {

namespace {

// The rights that let a holder change what a path leads to: on a folder,
// adding files, deleting entries or the folder itself; on a file, writing
// it or deleting it; on either, changing its access list or owner.
constexpr ACCESS_MASK kFolderChangeRights = FILE_ADD_FILE | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                            WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
constexpr ACCESS_MASK kFileChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                          WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// A SID of the NT or world authority, built with the calls that every
// Windows has (CreateWellKnownSid is missing before XP).
class KnownSid {
 public:
  KnownSid(SID_IDENTIFIER_AUTHORITY authority, std::initializer_list<DWORD> parts) {
    DWORD p[8] = {};
    BYTE count = 0;
    for (DWORD part : parts) p[count++] = part;
    if (!AllocateAndInitializeSid(&authority, count, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                  &sid_)) {
      sid_ = nullptr;
    }
  }
  ~KnownSid() {
    if (sid_) FreeSid(sid_);
  }
  KnownSid(const KnownSid&) = delete;
  KnownSid& operator=(const KnownSid&) = delete;
  bool matches(PSID sid) const { return sid_ && EqualSid(sid_, sid); }

 private:
  PSID sid_ = nullptr;
};

constexpr SID_IDENTIFIER_AUTHORITY kNtAuthority = SECURITY_NT_AUTHORITY;
constexpr SID_IDENTIFIER_AUTHORITY kWorldAuthority = SECURITY_WORLD_SID_AUTHORITY;
constexpr SID_IDENTIFIER_AUTHORITY kCreatorAuthority = SECURITY_CREATOR_SID_AUTHORITY;

// SYSTEM, Administrators and NT SERVICE\TrustedInstaller, which owns the
// system's own programs.
bool isAdministration(PSID sid) {
  static const KnownSid system(kNtAuthority, {SECURITY_LOCAL_SYSTEM_RID});
  static const KnownSid administrators(kNtAuthority,
                                       {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
  static const KnownSid installer(
      kNtAuthority, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u});
  return system.matches(sid) || administrators.matches(sid) || installer.matches(sid);
}

bool isTrusted(PSID sid, PSID user) {
  return (user && EqualSid(sid, user)) || isAdministration(sid);
}

// ConvertSidToStringSidA, looked up at run time (Windows 2000 and later).
String sidString(PSID sid) {
  using ToString = BOOL(WINAPI*)(PSID, LPSTR*);
  static const auto toString = reinterpret_cast<ToString>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("advapi32.dll"), "ConvertSidToStringSidA")));
  char* text = nullptr;
  if (!toString || !toString(sid, &text)) return "an unknown SID";
  String result(text);
  LocalFree(text);
  return result;
}

String sidText(PSID sid) {
  static const KnownSid everyone(kWorldAuthority, {SECURITY_WORLD_RID});
  static const KnownSid users(kNtAuthority, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
  static const KnownSid authenticated(kNtAuthority, {SECURITY_AUTHENTICATED_USER_RID});
  if (everyone.matches(sid)) return "Everyone";
  if (users.matches(sid)) return "Users";
  if (authenticated.matches(sid)) return "Authenticated Users";
  return sidString(sid);
}

void addWriter(PathAccess& access, const String& writer) {
  access.othersMayWrite = true;
  if (access.writers.find(writer) != String::npos) return;
  if (!access.writers.empty()) access.writers.append(", ");
  access.writers.append(writer);
}

// The launching user's SID, in buffer.
PSID launchingUser(std::vector<BYTE>& buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.resize(size == 0 ? 1 : size);
  const bool read = GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
  CloseHandle(token);
  return read ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

// Whether the volume of path keeps access lists; true when it cannot say.
bool volumeKeepsAccessLists(const String& path) {
  if (path.length() < 3 || path[1] != ':') return true;
  const String root = path.substr(0, 3);
  DWORD flags = 0;
  if (!GetVolumeInformationW(toWide(root).c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                             0)) {
    return true;
  }
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

bool isUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED ||
         error == ERROR_INVALID_FUNCTION;
}

}  // namespace

// Looked up once: the answer belongs to the process, not to one run.
bool runsUnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

void judgeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, PSID user, bool isDirectory,
                             bool underWine, PathAccess& access) {
  access = PathAccess();
  access.isDirectory = isDirectory;
  PSID owner = nullptr;
  BOOL ownerDefaulted = FALSE;
  BOOL daclPresent = FALSE;
  BOOL daclDefaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
      !GetSecurityDescriptorDacl(descriptor, &daclPresent, &dacl, &daclDefaulted)) {
    return;
  }
  const bool noDacl = !daclPresent || dacl == nullptr;
  if (noDacl && underWine) return;
  access.judged = true;
  access.ownerTrusted = owner != nullptr && isTrusted(owner, user);
  access.owner = owner ? sidText(owner) : String("no owner");
  // Without a DACL everyone has every right.
  if (noDacl) {
    addWriter(access, "Everyone");
  } else {
    const ACCESS_MASK changeRights = isDirectory ? kFolderChangeRights : kFileChangeRights;
    static const KnownSid ownerRights(kCreatorAuthority, {SECURITY_CREATOR_OWNER_RIGHTS_RID});
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(dacl, i, &entry)) continue;
      const ACE_HEADER* header = static_cast<ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
        continue;
      }
      const ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      if ((allowed->Mask & changeRights) == 0) continue;
      PSID sid = const_cast<DWORD*>(&allowed->SidStart);
      if (isTrusted(sid, user)) continue;
      if (ownerRights.matches(sid) && access.ownerTrusted) continue;
      addWriter(access, sidText(sid));
    }
  }
  access.entriesKeptByOwners = underWine && isDirectory && access.ownerTrusted;
}

Result pathAccess(const String& path, PathAccess& access) {
  access = PathAccess();
  if (isWindows9xFamily()) return Result();
  // Wine's drives all keep access lists, and asking about a drive that maps
  // the Unix root prints a warning of Wine's on the console.
  if (!runsUnderWine() && !volumeKeepsAccessLists(path)) return Result();
  // Only the NT family gets here: the wide functions take any name.
  const std::wstring widePath = toWide(path);
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastFailure(path);
  // GetNamedSecurityInfoW is looked up at run time, so that the launcher
  // still loads where advapi32 lacks it.
  using NamedSecurityInfo = DWORD(WINAPI*)(LPCWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*,
                                           PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*);
  static const auto namedSecurityInfo = reinterpret_cast<NamedSecurityInfo>(reinterpret_cast<void*>(
      GetProcAddress(LoadLibraryA("advapi32.dll"), "GetNamedSecurityInfoW")));
  if (!namedSecurityInfo) return Result();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = namedSecurityInfo(widePath.c_str(), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return isUnsupported(error) ? Result() : Result::failure(error, path);
  std::vector<BYTE> userBuffer;
  judgeSecurityDescriptor(descriptor, launchingUser(userBuffer),
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, runsUnderWine(), access);
  LocalFree(descriptor);
  return Result();
}

}  // namespace tw::sys
