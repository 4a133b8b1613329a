// Copies of archive members to plain files (_copy_file_zub_to_file and its
// LZSS form): looked up in the archive only, written whole or not at all.
#pragma once

struct Engine;

// 1 = the destination holds the member (decoded when `decode` and it is an
// LZSS member), with the member's time and attribute when the archive has a
// tag table; 0 = failed, and no destination was left behind.
int CopyMemberToFile(Engine& e, const char* member, const char* dest, bool decode);
