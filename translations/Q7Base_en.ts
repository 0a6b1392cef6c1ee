<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Q7Base</name>
    <message>
        <source>系统用户管理</source>
        <translation>System User Management</translation>
    </message>
    <message>
        <source>用户名称</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>用户描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>用户(&amp;U)</source>
        <translation>&amp;User</translation>
    </message>
    <message>
        <source>用户管理</source>
        <translation>User Management</translation>
    </message>
    <message>
        <source>新增用户</source>
        <translation>New User</translation>
    </message>
    <message>
        <source>用户属性</source>
        <translation>User Properties</translation>
    </message>
    <message>
        <source>删除用户</source>
        <translation>Delete User</translation>
    </message>
    <message>
        <source>授权用户</source>
        <translation>Authorize User</translation>
    </message>
    <message>
        <source>新增(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>属性(&amp;P)</source>
        <translation>&amp;Properties</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>授权(&amp;A)</source>
        <translation>&amp;Authorize</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>用户属性 -</source>
        <translation>User Properties -</translation>
    </message>
    <message>
        <source>授权用户 -</source>
        <translation>Authorize User -</translation>
    </message>
    <message>
        <source>当前用户不可删除。</source>
        <translation>The current user cannot be deleted.</translation>
    </message>
    <message>
        <source>确定删除用户</source>
        <translation>Are you sure you want to delete the user</translation>
    </message>
    <message>
        <source>及其授权信息吗？</source>
        <translation>and all of the user's permissions?</translation>
    </message>
    <message>
        <source>诺凡提示</source>
        <translation>Norvane</translation>
    </message>
    <message>
        <source>用户信息</source>
        <translation>User Information</translation>
    </message>
    <message>
        <source>用户名称：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>描述：</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>账套授权</source>
        <translation>Ledgers</translation>
    </message>
    <message>
        <source>登录方式</source>
        <translation>Login Method</translation>
    </message>
    <message>
        <source>传统认证方式</source>
        <translation>Password authentication</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>动态密码锁认证方式</source>
        <translation>Dynamic password token authentication</translation>
    </message>
    <message>
        <source>智能钥匙认证方式</source>
        <translation>Smart key authentication</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>退出(&amp;E)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>用户名称不可为空。</source>
        <translation>The user name cannot be empty.</translation>
    </message>
    <message>
        <source>用户名称已使用，请重新输入。</source>
        <translation>This user name is already in use. Please enter another one.</translation>
    </message>
    <message>
        <source>新增用户失败:</source>
        <translation>Failed to add the user: </translation>
    </message>
    <message>
        <source>更新用户信息失败:</source>
        <translation>Failed to update the user: </translation>
    </message>
    <message>
        <source>系统对象：</source>
        <translation>Object:</translation>
    </message>
    <message>
        <source>授权(&amp;W)</source>
        <translation>&amp;Grant</translation>
    </message>
    <message>
        <source>全选(&amp;S)</source>
        <translation>&amp;Select All</translation>
    </message>
    <message>
        <source>全清(&amp;C)</source>
        <translation>&amp;Clear All</translation>
    </message>
    <message>
        <source>权限已更改，是否保存？</source>
        <translation>The permissions have changed. Do you want to save them?</translation>
    </message>
    <message>
        <source>系统管理员</source>
        <translation>System Administrator</translation>
    </message>
    <message>
        <source>更新统一认证账套列表</source>
        <translation>Update the unified authentication account set list</translation>
    </message>
    <message>
        <source>结转到新账套</source>
        <translation>Carry forward to a new account set</translation>
    </message>
    <message>
        <source>启用农垦管理系统</source>
        <translation>Enable the state farm management system</translation>
    </message>
    <message>
        <source>系统管理</source>
        <translation>System Administration</translation>
    </message>
    <message>
        <source>基础资料</source>
        <translation>Basic Data</translation>
    </message>
    <message>
        <source>总账</source>
        <translation>General Ledger</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>出纳管理</source>
        <translation>Cash Management</translation>
    </message>
    <message>
        <source>账套管理</source>
        <translation>Account Set Management</translation>
    </message>
    <message>
        <source>新建账套</source>
        <translation>New Account Set</translation>
    </message>
    <message>
        <source>用户维护</source>
        <translation>Maintain Users</translation>
    </message>
    <message>
        <source>用户授权</source>
        <translation>Authorize Users</translation>
    </message>
    <message>
        <source>数据备份与恢复</source>
        <translation>Data Backup and Restore</translation>
    </message>
    <message>
        <source>系统参数设置</source>
        <translation>System Settings</translation>
    </message>
    <message>
        <source>会计科目</source>
        <translation>Chart of Accounts</translation>
    </message>
    <message>
        <source>币别</source>
        <translation>Currencies</translation>
    </message>
    <message>
        <source>凭证字</source>
        <translation>Voucher Types</translation>
    </message>
    <message>
        <source>核算项目</source>
        <translation>Auxiliary Accounting Items</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>供应商</source>
        <translation>Suppliers</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Departments</translation>
    </message>
    <message>
        <source>职员</source>
        <translation>Employees</translation>
    </message>
    <message>
        <source>凭证处理</source>
        <translation>Voucher Processing</translation>
    </message>
    <message>
        <source>凭证录入</source>
        <translation>Voucher Entry</translation>
    </message>
    <message>
        <source>凭证审核</source>
        <translation>Voucher Review</translation>
    </message>
    <message>
        <source>凭证过账</source>
        <translation>Voucher Posting</translation>
    </message>
    <message>
        <source>账簿查询</source>
        <translation>Ledger Inquiry</translation>
    </message>
    <message>
        <source>期末结账</source>
        <translation>Period-End Closing</translation>
    </message>
    <message>
        <source>报表查询</source>
        <translation>Report Inquiry</translation>
    </message>
    <message>
        <source>报表编制</source>
        <translation>Report Preparation</translation>
    </message>
    <message>
        <source>合并报表</source>
        <translation>Consolidated Reports</translation>
    </message>
    <message>
        <source>报表打印</source>
        <translation>Report Printing</translation>
    </message>
    <message>
        <source>现金流量表</source>
        <translation>Cash Flow Statement</translation>
    </message>
    <message>
        <source>现金流量表项目指定</source>
        <translation>Cash Flow Item Assignment</translation>
    </message>
    <message>
        <source>预算管理</source>
        <translation>Budget Management</translation>
    </message>
    <message>
        <source>财务分析</source>
        <translation>Financial Analysis</translation>
    </message>
    <message>
        <source>指标分析</source>
        <translation>Indicator Analysis</translation>
    </message>
    <message>
        <source>现金日记账</source>
        <translation>Cash Journal</translation>
    </message>
    <message>
        <source>银行存款日记账</source>
        <translation>Bank Deposit Journal</translation>
    </message>
    <message>
        <source>银行对账</source>
        <translation>Bank Reconciliation</translation>
    </message>
    <message>
        <source>支票管理</source>
        <translation>Cheque Management</translation>
    </message>
    <message>
        <source>%1 最多接受 %2 个参数，而不是 %3 个</source>
        <translation>%1 takes at most %2 arguments, not %3</translation>
    </message>
    <message>
        <source>%2 的 %1</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>'%1'（该对象不能按名称调用）</source>
        <translation>'%1' (the object cannot be called by name)</translation>
    </message>
    <message>
        <source>ShowUserList 要打开窗口，宿主须先创建 QApplication</source>
        <translation>ShowUserList opens a window: the host must create a QApplication first</translation>
    </message>
    <message>
        <source>oUserInfo 必须是 NamedValues 对象</source>
        <translation>oUserInfo must be a NamedValues object</translation>
    </message>
    <message>
        <source>下标越界</source>
        <translation>Subscript out of range</translation>
    </message>
    <message>
        <source>参数不可选</source>
        <translation>Argument not optional</translation>
    </message>
    <message>
        <source>对象不支持该属性或方法</source>
        <translation>Object doesn't support this property or method</translation>
    </message>
    <message>
        <source>对象变量或 With 块变量未设置</source>
        <translation>Object variable or With block variable not set</translation>
    </message>
    <message>
        <source>应用程序定义或对象定义错误</source>
        <translation>Application-defined or object-defined error</translation>
    </message>
    <message>
        <source>改为传统认证方式时必须输入密码。</source>
        <translation>A password must be entered to switch to password login.</translation>
    </message>
    <message>
        <source>无当前记录</source>
        <translation>No current record</translation>
    </message>
    <message>
        <source>无效使用 Null</source>
        <translation>Invalid use of Null</translation>
    </message>
    <message>
        <source>无效的过程调用或参数</source>
        <translation>Invalid procedure call or argument</translation>
    </message>
    <message>
        <source>没有字段</source>
        <translation>No field</translation>
    </message>
    <message>
        <source>溢出</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>类型不匹配</source>
        <translation>Type mismatch</translation>
    </message>
    <message>
        <source>类工厂未返回对象</source>
        <translation>the factory answered no object</translation>
    </message>
    <message>
        <source>索引越界</source>
        <translation>Index out of bounds</translation>
    </message>
    <message>
        <source>该类未注册</source>
        <translation>the class is not registered</translation>
    </message>
    <message>
        <source>部件不能创建对象</source>
        <translation>Cannot create object</translation>
    </message>
    <message>
        <source>错误的参数个数或无效的属性赋值</source>
        <translation>Wrong number of arguments or invalid property assignment</translation>
    </message>
    <message>
        <source>内置的系统管理员不可禁用。</source>
        <translation>The built-in administrator cannot be disabled.</translation>
    </message>
    <message>
        <source>用户名称与已有用户的名称过于相似，请另选名称</source>
        <translation>The user name looks too much like an existing user's name; choose another</translation>
    </message>
    <message>
        <source>用户名称含有控制字符、格式字符或未分配的字符，请重新输入。</source>
        <translation>The user name holds a control, format or unassigned character. Please enter it again.</translation>
    </message>
    <message>
        <source>用户名称太长，请重新输入。</source>
        <translation>The user name is too long. Please enter it again.</translation>
    </message>
    <message>
        <source>用户存储中有两个用户的名称按新的比较规则相同或相似，存储未更改</source>
        <translation>Two users' names are the same or look alike under the new comparison rule; the store was left unchanged</translation>
    </message>
    <message>
        <source>用户服务拒绝保存，返回值</source>
        <translation>The user service refused to save; its answer</translation>
    </message>
    <message>
        <source>该用户已不存在，未保存。</source>
        <translation>The user no longer exists; nothing was saved.</translation>
    </message>
    <message>
        <source>该文件不是用户存储，属于其他程序，未作任何更改</source>
        <translation>The file is not a user store: it belongs to another program and was left unchanged</translation>
    </message>
    <message>
        <source>只读位置上的用户存储无法复制读取</source>
        <translation>The user store on a read-only medium could not be copied for reading</translation>
    </message>
    <message>
        <source>只读位置上的用户存储正被其他程序修改，请稍后再试</source>
        <translation>The user store on a read-only medium is being changed by another program; try again later</translation>
    </message>
    <message>
        <source>只读位置上的用户存储缺少 -shm 文件，无法可靠读取</source>
        <translation>The user store on a read-only medium has changes in its -wal file but no -shm file, so it cannot be read reliably</translation>
    </message>
    <message>
        <source>打开此窗口后，其他管理员修改了该用户，本次修改未保存。请退出后重新打开。</source>
        <translation>Another administrator changed this user after this window was opened, so your changes were not saved. Close the window and open it again.</translation>
    </message>
    <message>
        <source>打开此窗口后，其他管理员修改了该授权，本次修改未保存。现在显示的是当前的授权。</source>
        <translation>Another administrator changed this grant after this window was opened, so your changes were not saved. The current grant is shown now.</translation>
    </message>
    <message>
        <source>用户列表</source>
        <translation>User list</translation>
    </message>
    <message>
        <source>菜单栏</source>
        <translation>Menu bar</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>权限</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>勾选的条目即授予该用户的权限</source>
        <translation>The checked entries are the permissions granted to the user</translation>
    </message>
    <message>
        <source>更多工具</source>
        <translation>More tools</translation>
    </message>
    <message>
        <source>操作员不是现有的用户，未做任何更改</source>
        <translation>The operator is not an existing user; nothing was changed</translation>
    </message>
    <message>
        <source>操作员已被停用，未做任何更改</source>
        <translation>The operator is disabled; nothing was changed</translation>
    </message>
    <message>
        <source>操作员没有维护用户的权限（系统对象 1 的位 128），未做任何更改</source>
        <translation>The operator lacks the right to maintain users (bit 128 on object 1); nothing was changed</translation>
    </message>
    <message>
        <source>操作员没有授权用户的权限（系统对象 1 的位 256），未做任何更改</source>
        <translation>The operator lacks the right to authorize users (bit 256 on object 1); nothing was changed</translation>
    </message>
    <message>
        <source>只有系统管理员本人可以更改系统管理员的密码或登录方式，未做任何更改</source>
        <translation>Only the system administrator can change the system administrator's password or login method; nothing was changed</translation>
    </message>
    <message>
        <source>操作员没有该用户拥有的全部用户权限，不能更改其密码或登录方式，未做任何更改</source>
        <translation>The operator does not hold every right over users that this user holds, so cannot change the user's password or login method; nothing was changed</translation>
    </message>
    <message>
        <source>该用户已不存在（可能已被其他管理员删除），权限未保存</source>
        <translation>The user no longer exists (another administrator may have deleted it); the permissions were not saved</translation>
    </message>
    <message>
        <source>只有系统管理员本人可以更改其密码和登录方式</source>
        <translation>Only the system administrator can change the administrator's password and login method</translation>
    </message>
    <message>
        <source>该用户拥有您没有的用户权限，您不能更改其密码和登录方式</source>
        <translation>This user holds rights over users that you do not hold, so you cannot change the user's password or login method</translation>
    </message>
    <message>
        <source>用户存储必须是普通文件，不能是设备、目录或管道</source>
        <translation>The user store must be a regular file, not a device, a folder or a pipe</translation>
    </message>
    <message>
        <source>与数据库服务器的连接在提交更改时中断，无法确定更改是否已保存，请刷新后核对</source>
        <translation>The connection to the database server broke while the change was being committed: it cannot be known whether the change was saved. Refresh and check</translation>
    </message>
    <message>
        <source>数据库服务器的连接已全部占用，请稍后再试；多台工作站共用存储时，请在服务器前使用连接池（如 PgBouncer）</source>
        <translation>The database server has no free connection. Try again later; where many workstations share the store, put a connection pooler (such as PgBouncer) in front of the server</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>操作员已被停用，无法打开系统用户管理窗口</source>
        <translation>The operator is disabled; the system user management window cannot be opened</translation>
    </message>
    <message>
        <source>操作员不是现有的用户，无法打开系统用户管理窗口</source>
        <translation>The operator is not an existing user; the system user management window cannot be opened</translation>
    </message>
</context>
</TS>
