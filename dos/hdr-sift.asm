; HDR-SIFT.COM: the DOS end of the bridge to `hdr-sift --serve` on the Linux
; host. TPK starts it from EXECAUTO.TPK in its main directory; it asks the
; host for one screen run, shows the screens the host sends in text video
; memory, passes the keys back, and at the end puts TPK's screen back,
; stores the keystrokes the run left in the BIOS keyboard buffer, runs
; DOSBox's RESCAN so that TPK sees the new names, removes the bridge's files
; and ends with the run's exit status.
;
; The two sides talk through two files in the current (main TPK) directory,
; both made here first so that DOSBox's directory cache knows them:
;   HS-DOS.BRG   written here: the request, then the keys and shift states
;   HS-HOST.BRG  written by the host: screens, the end, or a refusal
; Every message: "HSBR", version, kind, session (word), sequence (word),
; acknowledged key (word), payload length (word), payload, and a word that
; is the sum of every byte before it. The format is described in
; doc/DESIGN.md; the host's encoder is src/platform/bridge_format.cpp.
;
; Build: nasm -f bin -o HDR-SIFT.COM hdr-sift.asm (in this directory, for exec.inc)
; With -DBENCH it also times each key, from the moment it is taken from the
; BIOS buffer to the first screen that changes video memory after it, and
; writes the times (words, in 1/10 ms) to BENCH.BIN (bench/dos_latency.sh).

        cpu 8086
        org 100h

%include "exec.inc"

; Copies the 80 x 25 cells at %1 into text video memory; es is ds again after.
%macro PUT_CELLS 1
        mov     ax, 0B800h
        mov     es, ax
        mov     si, %1
        xor     di, di
        mov     cx, SCREEN_BYTES / 2
        cld
        rep     movsw
        mov     ax, ds
        mov     es, ax
%endmacro

VERSION         equ 1
HDR_LEN         equ 14                  ; bytes before the payload
; Messages from here
K_REQUEST       equ 1
K_STATE         equ 2
; Messages from the host
K_SCREEN        equ 1
K_END           equ 2
K_REFUSED       equ 3

SCREEN_BYTES    equ 80*25*2
MAX_HOST_LEN    equ 4+SCREEN_BYTES      ; the longest payload, a screen
MAX_END_KEYS    equ 16
CFG_MAX         equ 12

WAIT_HOST_TICKS equ 182                 ; 10 s for the first answer
HOST_SILENT     equ 1092                ; 60 s without a message mid-run: the host
                                        ; may be busy with a large list
BEAT_TICKS      equ 5                   ; a state message at least this often
BUSY_TICKS      equ 18                  ; a live session beats within 1 s
BAD_POLLS       equ 20                  ; a damaged message read this often

TICKS           equ 6Ch                 ; the BIOS tick count, in segment 40h

start:
        mov     sp, stack_top
        ; Give back the memory past the stack, so that RESCAN can run.
        mov     bx, (prog_end - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        call    parse_tail
        call    save_screen
        call    take_session

        call    check_busy
        jnc     .free
        mov     dx, msg_busy
        mov     al, 75
        jmp     print_and_exit
.free:
        ; HS-HOST.BRG first, empty, then the request.
        mov     dx, name_host
        call    create_empty
        jc      .cannot
        mov     byte [kind_out], K_REQUEST
        call    send_dos
        jnc     .sent
.cannot:
        call    remove_files
        mov     dx, msg_create
        mov     al, 1
        jmp     print_and_exit
.sent:
        call    read_ticks
        mov     [wait_start], ax
        mov     [last_beat], ax

; ---- the session ----
main_loop:
        call    poll_host
        cmp     al, 1
        je      .message
        cmp     al, 2
        je      damaged
        ; nothing new: has the host gone quiet?
        call    read_ticks
        sub     ax, [wait_start]
        cmp     byte [answered], 0
        jne     .running
        cmp     ax, WAIT_HOST_TICKS
        jb      .keys
        call    remove_files
        mov     dx, msg_no_host
        mov     al, 1
        jmp     print_and_exit
.running:
        cmp     ax, HOST_SILENT
        jb      .keys
        call    restore_screen
        call    remove_files
        mov     dx, msg_host_gone
        mov     al, 1
        jmp     print_and_exit
.message:
        mov     byte [answered], 1
        call    read_ticks
        mov     [wait_start], ax
        mov     al, [host_kind]
        cmp     al, K_SCREEN
        jne     .not_screen
        call    show_screen
        jmp     .keys
.not_screen:
        cmp     al, K_END
        je      end_run
        cmp     al, K_REFUSED
        je      refused
        jmp     damaged
.keys:
        call    pass_keys
        call    short_pause
%ifdef BENCH
        call    bench_clock
%endif
        jmp     main_loop

; The host refused the request: its one line, then its status.
refused:
        call    restore_screen
        call    remove_files
        mov     si, host_buf + HDR_LEN + 2
        xor     ch, ch
        mov     cl, [host_buf + HDR_LEN + 1]
        mov     ax, [host_len]
        sub     ax, 2
        cmp     cx, ax
        jbe     .fits
        mov     cx, ax
.fits:
        mov     dx, si
        mov     bx, 1
        mov     ah, 40h
        int     21h
        mov     dx, msg_crlf
        mov     ah, 9
        int     21h
        mov     al, [host_buf + HDR_LEN]
        jmp     exit

damaged:
        call    restore_screen
        call    remove_files
        mov     dx, msg_damaged
        mov     al, 1
        jmp     print_and_exit

; The run has ended: TPK's screen back, the keystrokes stored, RESCAN, the
; files removed, the run's status.
end_run:
        call    restore_screen
        mov     cl, [host_buf + HDR_LEN + 1]
        xor     ch, ch
        mov     si, host_buf + HDR_LEN + 2
        jcxz    .stored
.store:
        push    cx
        mov     cl, [si]                ; character
        mov     ch, [si + 1]            ; scan code
        mov     ah, 05h
        int     16h                     ; a full buffer is not reported
        add     si, 2
        pop     cx
        loop    .store
.stored:
%ifdef BENCH
        call    bench_write
%endif
        call    rescan
        call    remove_files
        mov     al, [host_buf + HDR_LEN]
        jmp     exit

print_and_exit:                         ; DX the message, AL the status
        push    ax
        mov     ah, 9
        int     21h
        pop     ax
exit:
        mov     ah, 4Ch
        int     21h

; ---- the command line: its first word is the configuration's name ----
parse_tail:
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
        mov     di, cfg_name
        xor     bx, bx                  ; characters taken
.skip:
        jcxz    .done
        lodsb
        dec     cx
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
.take:
        cmp     al, ' '
        je      .done
        cmp     al, 9
        je      .done
        cmp     al, 13
        je      .done
        cmp     al, 'a'
        jb      .store
        cmp     al, 'z'
        ja      .store
        sub     al, 20h
.store:
        cmp     bx, CFG_MAX
        jae     .next
        mov     [di + bx], al
        inc     bx
.next:
        jcxz    .done
        lodsb
        dec     cx
        jmp     .take
.done:
        mov     [cfg_len], bl
        ret

; ---- TPK's screen ----
save_screen:
        mov     ah, 03h
        mov     bh, 0
        int     10h
        mov     [saved_cursor], dx
        mov     [saved_shape], cx
        push    ds
        push    es
        mov     ax, ds
        mov     es, ax
        mov     ax, 0B800h
        mov     ds, ax
        xor     si, si
        mov     di, saved_screen
        mov     cx, SCREEN_BYTES / 2
        cld
        rep     movsw
        pop     es
        pop     ds
        ret

restore_screen:
        cmp     byte [answered], 0
        je      .done                   ; nothing was drawn
        PUT_CELLS saved_screen
        mov     ah, 02h
        mov     bh, 0
        mov     dx, [saved_cursor]
        int     10h
        mov     ah, 01h
        mov     cx, [saved_shape]
        int     10h
.done:
        ret

; A screen message: cursor column, row, start line, end line, then the
; 80 x 25 cells of character and attribute.
show_screen:
        cmp     word [host_len], 4 + SCREEN_BYTES
        jne     .bad
%ifdef BENCH
        call    bench_screen
%endif
        PUT_CELLS host_buf + HDR_LEN + 4
        mov     ah, 02h
        mov     bh, 0
        mov     dl, [host_buf + HDR_LEN]
        mov     dh, [host_buf + HDR_LEN + 1]
        int     10h
        mov     ah, 01h
        mov     ch, [host_buf + HDR_LEN + 2]
        mov     cl, [host_buf + HDR_LEN + 3]
        int     10h
        ret
.bad:
        pop     ax                      ; not back to the loop
        jmp     damaged

; ---- the session number: the host ignores files of another session ----
take_session:
        call    read_ticks
        or      ax, 1
        mov     [session], ax
        ret

; About 2 ms between polls, counted on the timer chip (the BIOS wait of
; INT 15h function 86h never ends in DOSBox 0.74). Channel 0 counts down by
; two at 1.19 MHz in its usual mode 3.
PAUSE_COUNTS    equ 4800

short_pause:
        call    read_pit
        mov     bx, ax
.wait:
        call    read_pit
        mov     dx, bx
        sub     dx, ax
        cmp     dx, PAUSE_COUNTS
        jb      .wait
        ret

read_pit:                               ; AX = channel 0's count
        xor     al, al                  ; latch channel 0
        out     43h, al
        in      al, 40h
        mov     ah, al
        in      al, 40h
        xchg    al, ah
        ret

read_ticks:                             ; AX = the low word of the tick count
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     ax, [es:TICKS]
        pop     es
        ret

; CF set when another HDR-SIFT.COM is being served on this tree: its
; HS-DOS.BRG changes within a second. A file that stays as it is was left
; by a DOSBox that was closed, and is taken over.
check_busy:
        call    read_dos_seq
        jc      .free
        mov     [busy_seq], ax
        call    read_ticks
        mov     [busy_start], ax
.watch:
        call    read_dos_seq
        jc      .free
        cmp     ax, [busy_seq]
        jne     .busy
        call    read_ticks
        sub     ax, [busy_start]
        cmp     ax, BUSY_TICKS
        jb      .watch
.free:
        clc
        ret
.busy:
        stc
        ret

; AX = the sequence number in HS-DOS.BRG; CF set when there is none.
read_dos_seq:
        mov     dx, name_dos
        mov     ax, 3D00h
        int     21h
        jc      .none
        mov     bx, ax
        mov     dx, probe_buf
        mov     cx, HDR_LEN
        mov     ah, 3Fh
        int     21h
        pushf
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      .none
        cmp     ax, HDR_LEN
        jb      .empty
        mov     ax, [probe_buf + 8]
        clc
        ret
.empty:
        xor     ax, ax                  ; an empty file counts as sequence 0
        clc
        ret
.none:
        stc
        ret

; ---- the keyboard ----
; A key goes to the host once the host has taken the one before it; until
; then it waits in the BIOS buffer. The shift states go whenever they
; change, and a message goes at least every BEAT_TICKS, so that the host
; knows this side is still there.
pass_keys:
        cmp     byte [answered], 0
        je      .shifts                 ; keys wait until the host is there
        mov     ax, [key_seq]
        cmp     ax, [host_ack]
        jne     .shifts
%ifdef BENCH
        cmp     byte [bench_waiting], 0
        jne     .shifts                 ; one key at a time, each timed
%endif
        mov     ah, 01h
        int     16h
        jz      .shifts
        mov     ah, 00h
        int     16h
        cmp     al, 0E0h                ; a grey key: its scan code is the key
        jne     .plain
        or      ah, ah
        jz      .plain
        xor     al, al
.plain:
        mov     [key_char], al
        mov     [key_scan], ah
        inc     word [key_seq]
%ifdef BENCH
        call    bench_clock
        mov     ax, [clock]
        mov     [bench_start], ax
        mov     ax, [clock + 2]
        mov     [bench_start + 2], ax
        mov     byte [bench_waiting], 1
%endif
        jmp     .send
.shifts:
        call    read_shifts
        cmp     ax, [shift_state]
        jne     .send
        call    read_ticks
        sub     ax, [last_beat]
        cmp     ax, BEAT_TICKS
        jb      .done
.send:
        mov     byte [kind_out], K_STATE
        call    send_dos
.done:
        ret

read_shifts:                            ; AL shift flags, AH extended flags
        mov     ah, 12h
        int     16h
        ret

; ---- writing HS-DOS.BRG ----
; Payload: key sequence (word), character, scan code, shift flags,
; extended shift flags, configuration name length, the name.
send_dos:
        call    read_shifts
        mov     [shift_state], ax
        call    read_ticks
        mov     [last_beat], ax
        inc     word [dos_seq]
        mov     di, out_buf
        mov     word [di], 'HS'
        mov     word [di + 2], 'BR'
        mov     byte [di + 4], VERSION
        mov     al, [kind_out]
        mov     [di + 5], al
        mov     ax, [session]
        mov     [di + 6], ax
        mov     ax, [dos_seq]
        mov     [di + 8], ax
        mov     word [di + 10], 0
        xor     ah, ah
        mov     al, [cfg_len]
        add     ax, 7
        mov     [di + 12], ax
        mov     ax, [key_seq]
        mov     [di + 14], ax
        mov     al, [key_char]
        mov     [di + 16], al
        mov     al, [key_scan]
        mov     [di + 17], al
        mov     ax, [shift_state]
        mov     [di + 18], ax
        mov     al, [cfg_len]
        mov     [di + 20], al
        mov     si, cfg_name
        lea     di, [di + 21]
        xor     ch, ch
        mov     cl, [cfg_len]
        cld
        rep     movsb
        ; the sum of the bytes so far
        mov     cx, di
        sub     cx, out_buf
        mov     si, out_buf
        call    byte_sum
        mov     [di], ax
        add     cx, 2
        mov     [out_len], cx
        ; create (or cut to nothing), write, close
        mov     dx, name_dos
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      .fail
        mov     bx, ax
        mov     dx, out_buf
        mov     cx, [out_len]
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        clc
.fail:
        ret

; AX = the sum of CX bytes at SI.
byte_sum:
        push    cx
        push    si
        xor     ax, ax
        xor     dx, dx
        jcxz    .done
.add:
        mov     dl, [si]
        add     ax, dx
        inc     si
        loop    .add
.done:
        pop     si
        pop     cx
        ret

create_empty:                           ; DX the name; CF on failure
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      .fail
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        clc
.fail:
        ret

; ---- reading HS-HOST.BRG ----
; AL = 0 nothing new, 1 a new message of this session in host_buf,
; 2 a message that stayed damaged for BAD_POLLS polls.
poll_host:
        mov     dx, name_host
        mov     ax, 3D00h
        int     21h
        jc      .nothing
        mov     bx, ax
        mov     dx, host_buf
        mov     cx, HDR_LEN
        mov     ah, 3Fh
        int     21h
        jc      .close_nothing
        cmp     ax, HDR_LEN
        jb      .close_nothing          ; empty: the host has not written yet
        cmp     word [host_buf], 'HS'
        jne     .close_bad
        cmp     word [host_buf + 2], 'BR'
        jne     .close_bad
        cmp     byte [host_buf + 4], VERSION
        jne     .close_bad
        mov     ax, [host_buf + 6]
        cmp     ax, [session]
        jne     .close_nothing          ; an older session's: not for us
        mov     ax, [host_buf + 8]
        cmp     byte [answered], 0
        je      .new
        cmp     ax, [host_seq]
        je      .close_nothing
.new:
        mov     cx, [host_buf + 12]
        cmp     cx, MAX_HOST_LEN
        ja      .close_bad
        mov     [host_len], cx
        add     cx, 2
        mov     dx, host_buf + HDR_LEN
        mov     ah, 3Fh
        int     21h
        jc      .close_bad
        cmp     ax, cx
        jne     .close_bad
        mov     ah, 3Eh
        int     21h
        mov     cx, [host_len]
        add     cx, HDR_LEN
        mov     si, host_buf
        call    byte_sum
        mov     di, host_buf
        add     di, cx
        cmp     ax, [di]
        jne     .bad
        mov     ax, [host_buf + 8]
        mov     [host_seq], ax
        mov     ax, [host_buf + 10]
        mov     [host_ack], ax
        mov     al, [host_buf + 5]
        mov     [host_kind], al
        call    check_end_length
        jc      .bad
        mov     byte [bad_count], 0
        mov     al, 1
        ret
.close_bad:
        mov     ah, 3Eh
        int     21h
.bad:
        inc     byte [bad_count]
        cmp     byte [bad_count], BAD_POLLS
        jb      .quiet
        mov     al, 2
        ret
.close_nothing:
        mov     ah, 3Eh
        int     21h
.nothing:
.quiet:
        xor     al, al
        ret

; CF set when an end or refusal message's length does not fit its contents.
check_end_length:
        cmp     byte [host_kind], K_END
        je      .end
        cmp     byte [host_kind], K_REFUSED
        je      .refused
        clc
        ret
.end:
        mov     al, [host_buf + HDR_LEN + 1]
        cmp     al, MAX_END_KEYS
        ja      .bad
        xor     ah, ah
        shl     ax, 1
        add     ax, 2
        cmp     ax, [host_len]
        jne     .bad
        clc
        ret
.refused:
        cmp     word [host_len], 2
        jb      .bad
        cmp     word [host_len], 82
        ja      .bad
        clc
        ret
.bad:
        stc
        ret

; ---- the end ----
remove_files:
        mov     dx, name_dos
        mov     ah, 41h
        int     21h
        mov     dx, name_host
        mov     ah, 41h
        int     21h
        ret

; DOSBox's RESCAN, when there is one: new names made on the host show in
; TPK's directory listings at once.
rescan:
        EXEC_PROGRAM name_rescan
        ret

%ifdef BENCH
; ---- timing, for the benchmark only ----
; clock counts timer input clocks times two (channel 0 runs in mode 3),
; from the samples of each loop, which come far more often than it wraps.
bench_clock:
        call    read_pit
        mov     bx, [pit_last]
        mov     [pit_last], ax
        sub     bx, ax
        add     [clock], bx
        adc     word [clock + 2], 0
        ret

; A screen for the key being timed that changes video memory ends its time.
bench_screen:
        cmp     byte [bench_waiting], 0
        je      .done
        mov     ax, [host_buf + 10]
        cmp     ax, [key_seq]
        jne     .done
        push    ds
        push    es
        mov     ax, 0B800h
        mov     es, ax
        mov     si, host_buf + HDR_LEN + 4
        xor     di, di
        mov     cx, SCREEN_BYTES / 2
        cld
        repe    cmpsw
        pop     es
        pop     ds
        je      .done                   ; the same cells: not yet
        call    bench_clock
        mov     byte [bench_waiting], 0
        mov     ax, [clock]
        mov     dx, [clock + 2]
        sub     ax, [bench_start]
        sbb     dx, [bench_start + 2]
        mov     cx, 239                 ; 2 x 1193182 / 10000 per 1/10 ms
        cmp     dx, cx
        jae     .done                   ; longer than 6.5 s: not kept
        div     cx
        mov     bx, [bench_count]
        cmp     bx, 64
        jae     .done
        shl     bx, 1
        mov     [bench_times + bx], ax
        inc     word [bench_count]
.done:
        ret

bench_write:
        mov     dx, name_bench
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      .done
        mov     bx, ax
        mov     dx, bench_times
        mov     cx, [bench_count]
        shl     cx, 1
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        ret

name_bench      db 'BENCH.BIN', 0
bench_waiting   db 0
pit_last        dw 0
clock           dw 0, 0
bench_start     dw 0, 0
bench_count     dw 0
bench_times     times 64 dw 0
%endif

; ---- data ----
name_dos        db 'HS-DOS.BRG', 0
name_host       db 'HS-HOST.BRG', 0
name_rescan     db 'Z:\RESCAN.COM', 0
empty_tail      db 0, 13
exec_block      dw 0                    ; the environment: a copy of ours
                dw empty_tail, 0
                dw fcb_blank, 0
                dw fcb_blank, 0
fcb_blank       db 0, '           ', 0, 0, 0, 0

msg_no_host     db 'HDR-SIFT is not running on Linux: start "hdr-sift --serve" there, then try again', 13, 10, '$'
msg_busy        db 'HDR-SIFT is already running on this TPK tree: try again when that run has ended', 13, 10, '$'
msg_create      db 'HDR-SIFT cannot make its bridge files in this directory', 13, 10, '$'
msg_host_gone   db 'HDR-SIFT on Linux stopped answering: the run is put back when it starts again', 13, 10, '$'
msg_damaged     db 'HDR-SIFT: HS-HOST.BRG is damaged; the run is put back on Linux', 13, 10, '$'
msg_crlf        db 13, 10, '$'

answered        db 0                    ; a message of this session came
bad_count       db 0
key_char        db 0
key_scan        db 0

; Zero-filled in the file: DOS does not clear the memory past a program.
session         dw 0
dos_seq         dw 0
key_seq         dw 0
host_seq        dw 0
host_ack        dw 0
host_len        dw 0
host_kind       db 0
kind_out        db 0
shift_state     dw 0
last_beat       dw 0
wait_start      dw 0
busy_seq        dw 0
busy_start      dw 0
saved_sp        dw 0
cfg_len         db 0
cfg_name        times CFG_MAX db 0
saved_cursor    dw 0
saved_shape     dw 0
out_len         dw 0
probe_buf       times HDR_LEN db 0
out_buf         times HDR_LEN + 7 + CFG_MAX + 2 db 0
saved_screen    times SCREEN_BYTES db 0
host_buf        times HDR_LEN + MAX_HOST_LEN + 2 db 0
                times 512 db 0
stack_top:
prog_end:
