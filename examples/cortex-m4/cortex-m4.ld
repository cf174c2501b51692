/* A Cortex-M4 with 1 MiB of flash, 128 KiB of RAM and external flash mapped
 * at 0x90000000, as on STM32 parts with a QSPI flash. */
MEMORY
{
    FLASH (rx)     : ORIGIN = 0x08000000, LENGTH = 1M
    RAM (rwx)      : ORIGIN = 0x20000000, LENGTH = 128K
    EXTFLASH (r)   : ORIGIN = 0x90000000, LENGTH = 16M
}

SECTIONS
{
    .isr_vector : { KEEP(*(.isr_vector)) } > FLASH
    .text : { *(.text*) } > FLASH
    .rodata : { *(.rodata*) } > FLASH
    .ext_flash : { *(.ext_flash*) } > EXTFLASH
    .data : { *(.data*) } > RAM AT > FLASH
    .bss : { *(.bss*) *(COMMON) } > RAM
    _stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
