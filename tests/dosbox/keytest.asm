; KEYTEST.COM, the tests' stand-in for TPK: it stores the keystrokes of
; D:\KEYS.BIN (character and scan code pairs) in the BIOS keyboard buffer,
; runs the program its command line names as a child, with the rest of the
; line as that program's, and then writes D:\LEFT.BIN: the child's exit
; status, then every keystroke left in the buffer as character and scan code.
;
; Build: nasm -f bin -I../../dos/ -o KEYTEST.COM keytest.asm (exec.inc)

        cpu 8086
        org 100h

%include "exec.inc"

start:
        mov     sp, stack_top
        mov     bx, (prog_end - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        ; the keys
        mov     dx, name_keys
        mov     ax, 3D00h
        int     21h
        jc      .no_keys
        mov     bx, ax
        mov     dx, keys
        mov     cx, 30
        mov     ah, 3Fh
        int     21h
        mov     [key_bytes], ax
        mov     ah, 3Eh
        int     21h
        mov     si, keys
        mov     cx, [key_bytes]
        shr     cx, 1
        jcxz    .no_keys
.push:
        push    cx
        mov     cl, [si]
        mov     ch, [si + 1]
        mov     ah, 05h
        int     16h
        add     si, 2
        pop     cx
        loop    .push
.no_keys:
        ; the child's name: the first word of the command line
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
.skip:
        jcxz    .named
        cmp     byte [si], ' '
        jne     .name
        inc     si
        dec     cx
        jmp     .skip
.name:
        mov     di, child
.copy:
        jcxz    .named
        lodsb
        dec     cx
        cmp     al, ' '
        je      .named
        cmp     al, 13
        je      .named
        stosb
        jmp     .copy
.named:
        mov     byte [di], 0
        ; the rest of the line is the child's, with its leading blank
        mov     di, tail + 1
        xor     bx, bx
        jcxz    .tail_done
        dec     si                      ; keep the blank before it
        inc     cx
.tail:
        lodsb
        cmp     al, 13
        je      .tail_done
        stosb
        inc     bx
        loop    .tail
.tail_done:
        mov     byte [di], 13
        mov     [tail], bl

        EXEC_PROGRAM child
        mov     byte [left], 0FFh       ; the child did not start
        jc      .collect
        mov     ah, 4Dh
        int     21h
        mov     [left], al
.collect:
        mov     di, left + 1
.more:
        mov     ah, 01h
        int     16h
        jz      .write
        mov     ah, 00h
        int     16h
        stosw                           ; character, then scan code
        cmp     di, left + 1 + 64
        jb      .more
.write:
        mov     cx, di
        sub     cx, left
        push    cx
        mov     dx, name_left
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        pop     cx
        jc      .exit
        mov     bx, ax
        mov     dx, left
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.exit:
        mov     ax, 4C00h
        int     21h

name_keys       db 'D:\KEYS.BIN', 0
name_left       db 'D:\LEFT.BIN', 0
exec_block      dw 0
                dw tail, 0
                dw fcb_blank, 0
                dw fcb_blank, 0
fcb_blank       db 0, '           ', 0, 0, 0, 0
key_bytes       dw 0
saved_sp        dw 0
keys            times 32 db 0
child           times 80 db 0
tail            times 130 db 0
left            times 70 db 0
                times 256 db 0
stack_top:
prog_end:
