// memset and memcpy, which the compiler may call for block moves and clears.
// 32-bit cdecl, as the compiler's code calls them; the direction flag is clear
// on every call, and all addresses lie in the program's 64 KiB segment.
    .code16
    .section .text

    .globl memset
memset:
    pushl %edi
    movl 8(%esp), %edi
    movl 12(%esp), %eax
    movl 16(%esp), %ecx
    rep stosb
    movl 8(%esp), %eax
    popl %edi
    retl

    .globl memcpy
memcpy:
    pushl %esi
    pushl %edi
    movl 12(%esp), %edi
    movl 16(%esp), %esi
    movl 20(%esp), %ecx
    rep movsb
    movl 12(%esp), %eax
    popl %edi
    popl %esi
    retl
